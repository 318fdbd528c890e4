#!/usr/bin/env bash
# Times a whole scoredist run on three generated data files, next to `wc -l` on the
# same file, and shows the peak memory of the run:
#   (a) 9999 ordinary scores,
#   (b) about 1 GB of rejected and blank lines of mixed length with a few thousand
#       scores among them,
#   (c) one line of 500 MB: a score followed by junk.
# The reader should stay within 3x `wc -l` on (b), within 2x on (c), and under 8 MB.
#
# Usage: bench/reader_bench.sh BUILD_DIR SCRATCH_DIR
#   BUILD_DIR is configured with -DSCOREDIST_BENCH=ON (it holds scoredist and
#   bench/measure); SCRATCH_DIR receives the data files, which are deleted at the end.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
scoredist=$build/scoredist
measure=$build/bench/measure
for tool in "$scoredist" "$measure"; do
  [[ -x $tool ]] || { echo "missing $tool (build with -DSCOREDIST_BENCH=ON)" >&2; exit 2; }
done
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
cd "$scratch"
trap 'rm -f "$scratch"/bench_* "$scratch"/bench.csv "$scratch"/bench.tbl.txt' EXIT

# (a) 9999 scores with one decimal.
awk 'BEGIN { srand(1); for (i = 0; i < 9999; i++) printf "%.1f\n", rand() * 100 }' > bench_a.csv

# (b) A block of about 1 MB, repeated: rejected lines of 1 to 300 bytes (letters,
# Japanese text, numbers broken by a letter), blank lines, and 3 scores per block.
awk 'BEGIN {
  srand(2)
  junk[0] = "欠席"; junk[1] = "NA"; junk[2] = "abc"; junk[3] = "85点"; junk[4] = "1.2.3"
  bytes = 0
  while (bytes < 1048576) {
    kind = int(rand() * 10)
    if (kind < 3) {
      line = (kind == 0) ? "" : ((kind == 1) ? "   " : "\t")
    } else {
      line = junk[int(rand() * 5)]
      n = int(rand() * 300)
      while (length(line) < n) line = line "x"
    }
    print line
    bytes += length(line) + 1
    if (++lines % 2500 == 0) printf "%d\n", int(rand() * 100)
  }
}' > bench_block.txt
: > bench_b.csv
for ((i = 0; i < 1000; i++)); do cat bench_block.txt; done >> bench_b.csv
rm -f bench_block.txt

# (c) "85 " and 500 MB of junk letters on one line.
{ printf '85 '; head -c 500000000 /dev/zero | tr '\0' 'x'; printf '\n'; } > bench_c.csv

printf 'bench.csv\n\n10\n\n' > bench_keyboard.txt

# Prints the best time of three runs of a command and the peak memory of the last.
best_of_three() {
  local best="" line seconds
  for _ in 1 2 3; do
    line=$("$measure" "$@")
    seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<< "$line")
    if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
  done
  echo "$best $(sed -n 's/.*peak_kb=\([0-9]*\).*/\1/p' <<< "$line") $(sed -n 's/.*status=\([0-9]*\).*/\1/p' <<< "$line")"
}

printf '%-6s %12s %10s %10s %8s %12s  %s\n' file bytes scoredist "wc -l" ratio peak_kb target
for name in a b c; do
  data=bench_$name.csv
  cat "$data" > /dev/null
  ln -sf "$data" bench.csv
  read -r run_s peak_kb status < <(best_of_three -i bench_keyboard.txt -o bench_screen.txt -- "$scoredist")
  [[ $status == 0 ]] || { echo "scoredist ended with status $status on $data" >&2; exit 1; }
  read -r wc_s _ _ < <(best_of_three -o /dev/null -- wc -l "$data")
  ratio=$(awk -v a="$run_s" -v b="$wc_s" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  case $name in
    b) limit=3 ;;
    c) limit=2 ;;
    *) limit="" ;;
  esac
  verdict="memory $( ((peak_kb < 8192)) && echo ok || echo MISSED)"
  if [[ -n $limit ]]; then
    verdict+=", time $(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l) ? "ok" : "MISSED" }') (<= ${limit}x)"
  fi
  printf '%-6s %12d %10s %10s %8s %12s  %s\n' "$name" "$(stat -c %s "$data")" "$run_s" "$wc_s" "$ratio" "$peak_kb" "$verdict"
  grep -a '受験者数>' bench_screen.txt | sed 's/^/         /'
done
