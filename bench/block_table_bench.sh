#!/usr/bin/env bash
# Times complete runs whose cost lies in the block table and the score chart, and sets
# each beside the time `cat` needs to write the same number of bytes to a regular file.
#
#   bench/block_table_bench.sh BUILD_DIR SCRATCH_DIR [REPEATS]
#
# BUILD_DIR must be configured with -DSCOREDIST_BENCH=ON (for bench/measure) and a
# Release or RelWithDebInfo build type. SCRATCH_DIR is created if needed; its files
# are left behind for a look. Each timing is the fastest of REPEATS runs (default 5).
#
# Targets: the run with 1000000 blocks within 4x the cat time; peak memory under 16 MB
# for every run.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR [REPEATS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
repeats=${3:-5}
program="$build/scoredist"
measure="$build/bench/measure"
for tool in "$program" "$measure"; do
  [[ -x "$tool" ]] || { echo "missing $tool (configure with -DSCOREDIST_BENCH=ON and build)" >&2; exit 2; }
done

# Fastest of `repeats` runs of: measure [-i input] -o output -- command...
# Prints "<seconds> <peak_kb>" (peak of the fastest run).
fastest() {
  local input=$1 output=$2
  shift 2
  local best="" best_kb="" line s kb
  for ((i = 0; i < repeats; ++i)); do
    if [[ -n "$input" ]]; then
      line=$("$measure" -i "$input" -o "$output" -- "$@")
    else
      line=$("$measure" -o "$output" -- "$@")
    fi
    [[ "$line" == *"status=0"* ]] || { echo "run failed: $line ($*)" >&2; exit 1; }
    s=${line#seconds=}; s=${s%% *}
    kb=${line#*peak_kb=}; kb=${kb%% *}
    if [[ -z "$best" ]] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$s
      best_kb=$kb
    fi
  done
  echo "$best $best_kb"
}

# run_case NAME DATA_FILE KEYBOARD_TEXT [MAX_RATIO]
run_case() {
  local name=$1 data=$2 keyboard=$3
  local dir="$scratch/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$data" "$dir/data.csv"
  printf '%b' "$keyboard" >"$dir/keyboard"

  local prog_s prog_kb
  read -r prog_s prog_kb < <(cd "$dir" && fastest "$dir/keyboard" "$dir/screen.out" "$program")
  local bytes
  bytes=$(($(stat -c %s "$dir/screen.out") + $(stat -c %s "$dir/data.tbl.txt")))

  # The same number of bytes, written by cat to a regular file.
  cat "$dir/screen.out" "$dir/data.tbl.txt" >"$dir/same_bytes"
  local cat_s cat_kb
  read -r cat_s cat_kb < <(fastest "" "$dir/cat.out" cat "$dir/same_bytes")

  local max_ratio=${4:-}
  awk -v n="$name" -v b="$bytes" -v ps="$prog_s" -v pk="$prog_kb" -v cs="$cat_s" -v ck="$cat_kb" -v mr="$max_ratio" 'BEGIN {
    ratio = (cs > 0) ? ps / cs : 0
    verdict = (pk < 16384) ? "memory ok" : "MEMORY OVER 16 MB"
    if (mr != "") verdict = verdict ((ratio <= mr) ? ", time ok" : sprintf(", TIME OVER %sx cat", mr))
    printf "%-18s bytes=%-9d scoredist=%.4fs cat=%.4fs ratio=%6.2f peak_kb=%d (cat %d)  %s\n", n, b, ps, cs, ratio, pk, ck, verdict
  }'
}

data_dir="$scratch/data"
mkdir -p "$data_dir"
# 9999 scores from 0 to 99.99, spread over the default range 0 to 100.
awk 'BEGIN { for (i = 0; i < 9999; ++i) printf "%.2f\n", (i * 7919 % 10000) / 100 }' >"$data_dir/spread.csv"
# 9999 scores spread up to 2000000000 (whole numbers, every one its own chart row).
awk 'BEGIN { for (i = 1; i <= 9999; ++i) printf "%d\n", (i == 9999) ? 2000000000 : i * 200020 }' >"$data_dir/huge.csv"
printf '2000000000\n' >"$data_dir/one_huge.csv"
printf '70\n' >"$data_dir/one_small.csv"

echo "scoredist block table and chart benchmark (fastest of $repeats runs)"
run_case "a_1000000_blocks" "$data_dir/spread.csv" 'data.csv\n\n1000000\n\n' 4
run_case "b_9999_up_to_2e9" "$data_dir/huge.csv" 'data.csv\n\n10\n\n'
run_case "b_one_score_2e9" "$data_dir/one_huge.csv" 'data.csv\n\n10\n\n'
run_case "b_one_score_70" "$data_dir/one_small.csv" 'data.csv\n\n10\n\n'
