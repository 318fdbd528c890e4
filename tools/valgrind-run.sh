#!/usr/bin/env bash
# Builds scoredist and runs one whole dialogue on examples/scores.csv under memcheck.
# Exits non-zero on any memory error, on any leak (of any kind), or when the run does
# not reach its normal end with a complete table file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/lib/install-packages.sh" cmake ninja-build g++ libgtest-dev valgrind
build="$top/build-valgrind"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target scoredist >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$top/examples/scores.csv" "$scratch/"
# The data file name, the default range, the default block count, the final Return.
printf 'scores.csv\n\n\n\n' > "$scratch/keyboard"

# Once with the screen in a regular file (buffered) and once in a pipe (line by line).
run_once() {
  local mode=$1 status=0
  rm -f "$scratch/scores.tbl.txt"
  if [ "$mode" = file ]; then
    (cd "$scratch" && valgrind "${memcheck[@]}" --log-file="$scratch/memcheck-$mode.log" \
      "$build/scoredist" < keyboard > screen) || status=$?
  else
    (cd "$scratch" && valgrind "${memcheck[@]}" --log-file="$scratch/memcheck-$mode.log" \
      "$build/scoredist" < keyboard | cat > screen) || status=$?
  fi
  cat "$scratch/memcheck-$mode.log"
  if [ "$status" -ne 0 ]; then
    echo "valgrind-run ($mode): exit status $status (memcheck errors or leaks, or a stopped run)" >&2
    exit 1
  fi
  if [ "$(tail -n 1 "$scratch/scores.tbl.txt")" != "$rule" ]; then
    echo "valgrind-run ($mode): the table file does not end with the chart's closing rule" >&2
    exit 1
  fi
}
memcheck=(--tool=memcheck --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all --error-exitcode=1)
. "$top/tests/chart_lines.sh"
rule=$chart_rule
run_once file
run_once pipe
echo "valgrind-run: no memory errors, no leaks, run complete"
