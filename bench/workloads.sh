# The workloads' data, shared by bench/run.sh and bench/callgrind.sh (sourced, not run).
# Needs $scratch, $program and $make_data set.

# The chart's closing rule, the last line of every complete table file.
. "$(dirname "${BASH_SOURCE[0]}")/../tests/chart_lines.sh"
rule=$chart_rule

# workload_dir FOLDER BLOCKS MAKE_DATA_ARGS...: a folder under $scratch holding data.csv
# and the keyboard; prints its path.
workload_dir() {
  local dir=$scratch/$1 blocks=$2
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  printf 'data.csv\n\n%s\n\n' "$blocks" >"$dir/keyboard"
  "$make_data" "$1" "$dir/data.csv" "${@:2}" >/dev/null
  echo "$dir"
}

# prepare_old_table DIR: C writes over the table file of an earlier run, and its floor
# writes as many bytes (screen and table) over an old file of that size.
prepare_old_table() {
  (cd "$1" && "$program" <keyboard >screen.txt)
  cat "$1/screen.txt" "$1/data.tbl.txt" >"$1/same_bytes"
  cp "$1/same_bytes" "$1/old_copy"
}
