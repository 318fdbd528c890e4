#!/usr/bin/env bash
# Times five workloads of scoredist against a floor, a command that does the least the
# workload needs (start a process, count lines, write the bytes). Each round runs the
# floor and then the program on the same files; the figures are medians over the rounds,
# so a load that comes and goes on a shared machine falls on both alike.
#
#   bench/run.sh BUILD_DIR SCRATCH_DIR [ROUNDS]
#
# BUILD_DIR: configured with -DSCOREDIST_BENCH=ON and -DCMAKE_BUILD_TYPE=Release (it
# holds scoredist and the tools in bench/). SCRATCH_DIR receives the data files (about
# 1.1 GB) and is left behind for a look. ROUNDS defaults to 21.
#
#   A  9999 scores, 10 blocks                          floor: /bin/true
#   B  200 MB, 9 M lines of junk and blanks, 5000 scores floor: wc -l on the file
#   B2 the same with a quarter of the lines junk that    floor: wc -l on the file
#      begins like a number (85点, 12月, -, +, .)
#   B3 9 M lines, the junk lines blanks only (1 to 8     floor: wc -l on the file
#      spaces and TABs), 5000 scores
#   C  9999 scores, 1000000 blocks, over the old table,  floor: dd of as many bytes over
#      the screen to a file                                     an old file of that size
#   D  one line of 500 MB                                floor: wc -l on the file
#   E  9999 scores, nine of them near 2000000000         floor: the A run
#
# Beside B, B2 and B3 the bare-read floor (bench/read_all: read(2) into a 1 MiB buffer to
# the end, nothing looked at) is timed against wc -l the same way, to show how much of
# wc -l is the copy from the page cache. B is then timed once more for every line scan
# form the processor runs (bench/scoredist_form), the best of which is what the program
# itself uses; the others are shown for comparison, with no goal.
#
# Every program run must end with status 0 and leave a table file ending with the chart's
# closing rule; the count of scores on the screen is checked once at the end.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
rounds=${3:-21}
program=$build/scoredist
measure=$build/bench/measure
make_data=$build/bench/make_data
read_all=$build/bench/read_all
for tool in "$program" "$measure" "$make_data" "$read_all"; do
  [[ -x $tool ]] || { echo "missing $tool (configure with -DSCOREDIST_BENCH=ON and build)" >&2; exit 2; }
done

source "$(dirname "$0")/workloads.sh"

echo "generating data in $scratch"
dir_a=$(workload_dir a 10 scores)
dir_b=$(workload_dir b 10 junk 9000000 5000)
dir_b2=$(workload_dir b2 10 led_junk 9000000 5000)
dir_b3=$(workload_dir b3 10 blank_junk 9000000 5000)
dir_c=$(workload_dir c 1000000 scores)
dir_d=$(workload_dir d 10 long 500000000)
dir_e=$(workload_dir e 10 tall)

prepare_old_table "$dir_c"
c_bytes=$(stat -c %s "$dir_c/same_bytes")
c_table=$(stat -c %s "$dir_c/data.tbl.txt")

# program_in DIR SCREEN [ARG]: measure's arguments for a program run in a workload
# folder, its screen going to SCREEN. The screen is /dev/null, a device written line by
# line as a teacher's terminal is, except in C, whose screen goes to a file; a screen
# file is cut and written anew inside the timing, which costs A about a sixth of
# its run.
program_in() { program_args=(-d "$1" -i keyboard -o "$2" -t data.tbl.txt "$rule" -- "$program" "${@:3}"); }

load() { cut -d' ' -f1 /proc/loadavg; }

# bench NAME GOAL PEAK_GOAL_KB FLOOR_RUN... ::: PROGRAM_RUN...  (measure's RUN syntax)
bench() {
  local name=$1 goal=$2 peak_goal=$3
  shift 3
  local load_start out
  load_start=$(load)
  out=$("$measure" -r "$rounds" -w 1 "$@") || { echo "workload $name failed" >&2; exit 1; }
  awk -v name="$name" -v goal="$goal" -v peak_goal="$peak_goal" -v l0="$load_start" -v l1="$(load)" '
    { tag = ($1 ~ /^run=/) ? $1 : "total"; for (i = 1; i <= NF; ++i) { split($i, kv, "="); value[tag, kv[1]] = kv[2] } }
    END {
      ratio = value["total", "ratio"] + 0
      peak = value["run=2", "peak_kb"] + 0
      verdict = (goal == "-") ? "for comparison" : (ratio <= goal) ? "ok" : "missed"
      peak_text = "-"
      if (peak_goal != "") {
        peak_text = "<= " peak_goal
        verdict = verdict ((peak <= peak_goal) ? "" : ", peak missed")
      }
      goal_text = (goal == "-") ? "-" : "<= " goal
      printf "%-18s %9.4f %9.4f %6.2f %6.2f  %-7s %8d  %-8s %6s/%-6s %s\n", name, value["run=2", "median"],
        value["run=1", "median"], ratio, value["total", "paired"], goal_text, peak,
        peak_text, l0, l1, verdict
    }' <<<"$out"
}

# screen_count DIR: the count of scores the last run put on the screen.
screen_count() { grep -a '受験者数>' "$1/screen.txt" | tr -dc '0-9'; }

echo "load at start: $(cat /proc/loadavg)"
echo "$rounds rounds after one untimed round, each floor then program; medians in seconds"
printf '%-18s %9s %9s %6s %6s  %-7s %8s  %-8s %13s %s\n' workload program floor ratio paired goal \
  peak_kb goal load_1m verdict
program_in "$dir_a" /dev/null
bench "A whole run" 2 1536 -- /bin/true ::: "${program_args[@]}"
program_in "$dir_b" /dev/null
bench "B junk" 1.3 "" -o /dev/null -- wc -l "$dir_b/data.csv" ::: "${program_args[@]}"
bench "B bare read" - "" -o /dev/null -- wc -l "$dir_b/data.csv" ::: "$read_all" "$dir_b/data.csv"
program_in "$dir_b2" /dev/null
bench "B2 number-led" 1.3 "" -o /dev/null -- wc -l "$dir_b2/data.csv" ::: "${program_args[@]}"
bench "B2 bare read" - "" -o /dev/null -- wc -l "$dir_b2/data.csv" ::: "$read_all" "$dir_b2/data.csv"
program_in "$dir_b3" /dev/null
bench "B3 blank lines" 1.3 "" -o /dev/null -- wc -l "$dir_b3/data.csv" ::: "${program_args[@]}"
bench "B3 bare read" - "" -o /dev/null -- wc -l "$dir_b3/data.csv" ::: "$read_all" "$dir_b3/data.csv"
program_in "$dir_c" screen.txt
bench "C 1000000 blocks" 1.3 "" \
  -- dd if="$dir_c/same_bytes" of="$dir_c/old_copy" bs=1M status=none ::: "${program_args[@]}"
program_in "$dir_d" /dev/null
bench "D one long line" 1 "" -o /dev/null -- wc -l "$dir_d/data.csv" ::: "${program_args[@]}"
program_in "$dir_a" /dev/null
floor_args=("${program_args[@]}")
program_in "$dir_e" /dev/null
bench "E tall scores" 1.2 "" "${floor_args[@]}" ::: "${program_args[@]}"
for form in plain sse2 avx2 avx512; do
  status=0
  "$build/bench/scoredist_form" "$form" </dev/null >/dev/null 2>&1 || status=$?
  [[ $status != 3 ]] || { echo "B and B3, $form form: this processor cannot run it"; continue; }
  program=$build/bench/scoredist_form program_in "$dir_b" /dev/null "$form"
  bench "B junk, $form" - "" -o /dev/null -- wc -l "$dir_b/data.csv" ::: "${program_args[@]}"
  program=$build/bench/scoredist_form program_in "$dir_b3" /dev/null "$form"
  bench "B3 blank, $form" - "" -o /dev/null -- wc -l "$dir_b3/data.csv" ::: "${program_args[@]}"
done
echo "load at end: $(cat /proc/loadavg)"

for check in "a 9999" "b 5000" "b2 5000" "b3 5000" "c 9999" "d 0" "e 9999"; do
  read -r name want <<<"$check"
  [[ $name == c ]] || (cd "$scratch/$name" && "$program" <keyboard >screen.txt)
  got=$(screen_count "$scratch/$name")
  [[ $got == "$want" ]] || { echo "workload $name: the screen shows $got scores, expected $want" >&2; exit 1; }
done
[[ $(stat -c %s "$dir_c/data.tbl.txt") == "$c_table" ]] || { echo "workload c: table size changed" >&2; exit 1; }

echo "ratio = program median / floor median; paired = median of the per-round ratios;"
echo "C writes $c_bytes bytes a run; peak_kb includes about 0.3 MB measure shares before exec."
