#!/usr/bin/env bash
# Times two builds of scoredist against each other on the workloads of bench/run.sh:
# each round runs the old build and then the new one on the same files, so that the
# load of a shared machine falls on both alike; the figures are medians over the rounds.
#
#   bench/compare.sh OLD_BUILD NEW_BUILD SCRATCH_DIR [ROUNDS]
#
# Both builds as for bench/run.sh (the data is made with NEW_BUILD's bench/make_data).
# ratio = new median / old median; paired = the median of the per-round ratios. A is
# timed with /bin/true as a third in each round, and printed against it as well.
set -euo pipefail

if [[ $# -lt 3 || $# -gt 4 ]]; then
  echo "usage: $0 OLD_BUILD NEW_BUILD SCRATCH_DIR [ROUNDS]" >&2
  exit 2
fi
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
mkdir -p "$3"
scratch=$(cd "$3" && pwd)
rounds=${4:-21}
program=$new/scoredist
measure=$new/bench/measure
make_data=$new/bench/make_data
for tool in "$old/scoredist" "$program" "$measure" "$make_data"; do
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

echo "load at start: $(cat /proc/loadavg)"
printf '%-16s %9s %9s %7s %7s\n' workload old new ratio paired
# compare NAME DIR SCREEN: the old and the new build in DIR, the screen to SCREEN.
compare() {
  local out
  out=$("$measure" -r "$rounds" -w 1 -d "$2" -i keyboard -o "$3" -t data.tbl.txt "$rule" -- "$old/scoredist" \
    ::: -d "$2" -i keyboard -o "$3" -t data.tbl.txt "$rule" -- "$program") || { echo "workload $1 failed" >&2; exit 1; }
  awk -v name="$1" '
    { tag = ($1 ~ /^run=/) ? $1 : "total"; for (i = 1; i <= NF; ++i) { split($i, kv, "="); value[tag, kv[1]] = kv[2] } }
    END { printf "%-16s %9.4f %9.4f %7.3f %7.3f\n", name, value["run=1", "median"], value["run=2", "median"],
          value["total", "ratio"], value["total", "paired"] }' <<<"$out"
}
# A with /bin/true in the same rounds: the new build against the old and against it.
out=$("$measure" -r "$rounds" -w 1 -d "$dir_a" -i keyboard -o /dev/null -t data.tbl.txt "$rule" -- "$old/scoredist" \
  ::: -d "$dir_a" -i keyboard -o /dev/null -t data.tbl.txt "$rule" -- "$program" \
  ::: -d "$dir_a" -i keyboard -o /dev/null -- /bin/true) || { echo "workload A failed" >&2; exit 1; }
awk '
  { tag = ($1 ~ /^run=/) ? $1 : ($1 ~ /^of=/) ? $1 " " $2 : "total"
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); value[tag, kv[1]] = kv[2] } }
  END {
    printf "%-16s %9.4f %9.4f %7.3f %7.3f  /bin/true %.4f: new / true %.3f (paired %.3f)\n", "A whole run",
      value["run=1", "median"], value["run=2", "median"], value["of=2 against=1", "ratio"],
      value["of=2 against=1", "paired"], value["run=3", "median"], 1 / value["of=3 against=2", "ratio"],
      1 / value["of=3 against=2", "paired"]
  }' <<<"$out"
compare "B junk" "$dir_b" /dev/null
compare "B2 number-led" "$dir_b2" /dev/null
compare "B3 blank lines" "$dir_b3" /dev/null
compare "C 10^6 blocks" "$dir_c" screen.txt
compare "D one long line" "$dir_d" /dev/null
compare "E tall scores" "$dir_e" /dev/null
echo "load at end: $(cat /proc/loadavg)"
