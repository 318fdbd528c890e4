#!/usr/bin/env bash
# Times a whole scoredist run next to `wc -l` on the same file, for every line scan
# form this processor can run (plain, sse2, avx2), on two generated data files:
#   (B) 200 MB in 9 million lines, nearly all blank or rejected, 5000 scores among them;
#       the best form should stay within 1.6x `wc -l`;
#   (D) a score and 500 MB of letters on one line: within 1x `wc -l`.
# Each round times `wc -l` and then the program, once for every form, so that a busy
# machine weighs on both sides of a ratio alike; the figure is the median of the
# rounds' ratios. With valgrind at hand, callgrind then counts the instructions per
# line of file B, for the whole run and for the reading alone (read_scores).
#
# Usage: bench/junk_bench.sh BUILD_DIR SCRATCH_DIR [ROUNDS]
#   BUILD_DIR is configured with -DSCOREDIST_BENCH=ON -DCMAKE_BUILD_TYPE=Release;
#   SCRATCH_DIR receives the data files (700 MB), deleted at the end. ROUNDS: 21.
#   SCOREDIST_NO_CALLGRIND=1 leaves out the instruction counts.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
rounds=${3:-21}
program=$build/bench/scoredist_form
measure=$build/bench/measure
generate=$build/bench/junk_data
for tool in "$program" "$measure" "$generate"; do
  [[ -x $tool ]] || { echo "missing $tool (build with -DSCOREDIST_BENCH=ON)" >&2; exit 2; }
done
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
cd "$scratch"
trap 'rm -f "$scratch"/junk_* "$scratch"/callgrind.junk.*' EXIT

"$generate" lines junk_b.csv
"$generate" long junk_d.csv
lines_b=$(wc -l < junk_b.csv)
for name in b d; do
  printf 'junk_%s.csv\n\n10\n\n' "$name" > "junk_keyboard_$name"
  cat "junk_$name.csv" > /dev/null
done

forms=()
for form in plain sse2 avx2; do
  if "$program" "$form" < /dev/null > /dev/null 2>&1 || [[ $? -ne 3 ]]; then forms+=("$form"); fi
done

seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<< "$1"; }
status() { sed -n 's/.*status=\([0-9]*\).*/\1/p' <<< "$1"; }

echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
: > junk_times
for ((round = 1; round <= rounds; round++)); do
  for name in b d; do
    for form in "${forms[@]}"; do
      floor=$("$measure" -o /dev/null -- wc -l "junk_$name.csv")
      run=$("$measure" -i "junk_keyboard_$name" -o junk_screen -- "$program" "$form")
      [[ $(status "$run") == 0 ]] || { echo "scoredist ($form) ended with status $(status "$run") on $name" >&2; exit 1; }
      echo "$name $form $(seconds "$floor") $(seconds "$run")" >> junk_times
    done
  done
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds"
echo "file B: $(stat -c %s junk_b.csv) bytes, $lines_b lines; $(grep -a '受験者数>' junk_screen | tr -s ' ' || true)"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-5s %-6s %12s %12s %8s %8s  %s\n' file form "wc -l (s)" "run (s)" ratio target verdict
for name in b d; do
  limit=$([[ $name == b ]] && echo 1.6 || echo 1.0)
  for form in "${forms[@]}"; do
    rows=$(awk -v n="$name" -v f="$form" '$1 == n && $2 == f' junk_times)
    floor=$(awk '{ print $3 }' <<< "$rows" | median)
    run=$(awk '{ print $4 }' <<< "$rows" | median)
    ratio=$(awk '$3 > 0 { print $4 / $3 }' <<< "$rows" | median)
    verdict=""
    if [[ $name == d || $form == "${forms[-1]}" ]]; then
      verdict=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l) ? "ok" : "MISSED" }')
    fi
    printf '%-5s %-6s %12.4f %12.4f %8.2f %8s  %s\n' "$name" "$form" "$floor" "$run" "$ratio" "<= $limit" "$verdict"
  done
done

if [[ ${SCOREDIST_NO_CALLGRIND:-0} != 1 ]] && command -v valgrind > /dev/null; then
  echo "instructions per line of file B (callgrind): whole run, reading alone"
  for form in "${forms[@]}"; do
    valgrind --tool=callgrind --callgrind-out-file="callgrind.junk.$form" "$program" "$form" \
      < junk_keyboard_b > /dev/null 2>&1
    total=$(callgrind_annotate "callgrind.junk.$form" 2> /dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    reading=$(callgrind_annotate --inclusive=yes "callgrind.junk.$form" 2> /dev/null |
      awk '/scoredist::read_scores\(/ { gsub(",", "", $1); print $1; exit }')
    awk -v f="$form" -v t="$total" -v r="${reading:-0}" -v n="$lines_b" \
      'BEGIN { printf "  %-6s %8.1f %8.1f\n", f, t / n, r / n }'
  done
fi
