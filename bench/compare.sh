#!/usr/bin/env bash
# Times two builds of scoredist against each other on workloads A (9999 scores, 10 blocks)
# and C (9999 scores, 10^6 blocks over the old table file, the screen to a file): in each
# round the first build runs, then the second, on the same files, so that a load that
# comes and goes falls on both alike. The ratio is the second's median over the first's.
#
#   bench/compare.sh BUILD_DIR FIRST_PROGRAM SECOND_PROGRAM SCRATCH_DIR [ROUNDS]
#
# BUILD_DIR holds bench/measure and bench/make_data (-DSCOREDIST_BENCH=ON, Release). To
# compare a change, build the commit before it in another folder and give both programs.
set -euo pipefail
if [[ $# -lt 4 || $# -gt 5 ]]; then
  echo "usage: $0 BUILD_DIR FIRST_PROGRAM SECOND_PROGRAM SCRATCH_DIR [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
first=$(realpath "$2")
second=$(realpath "$3")
mkdir -p "$4"
scratch=$(cd "$4" && pwd)
rounds=${5:-41}
measure=$build/bench/measure
make_data=$build/bench/make_data
program=$second
source "$(dirname "$0")/workloads.sh"

dir_a=$(workload_dir compare_a 10 scores)
dir_c=$(workload_dir compare_c 1000000 scores)
prepare_old_table "$dir_c"
run() { echo "$1 ($rounds rounds, load $(cut -d' ' -f1 /proc/loadavg))"; shift; "$measure" -r "$rounds" -w 2 "$@"; }
run "A: first, then second" -d "$dir_a" -i keyboard -o /dev/null -t data.tbl.txt "$rule" -- "$first" \
  ::: -d "$dir_a" -i keyboard -o /dev/null -t data.tbl.txt "$rule" -- "$second"
run "C: first, then second" -d "$dir_c" -i keyboard -o screen.txt -t data.tbl.txt "$rule" -- "$first" \
  ::: -d "$dir_c" -i keyboard -o screen.txt -t data.tbl.txt "$rule" -- "$second"
