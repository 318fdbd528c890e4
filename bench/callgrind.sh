#!/usr/bin/env bash
# Counts the instructions (Ir) scoredist executes on the benchmark workloads, under
# valgrind's callgrind. Unlike times, the counts do not move with the machine's load, so
# two builds can be compared on a shared machine. The files are smaller than in
# bench/run.sh to keep valgrind's slowdown bearable:
#
#   A  9999 scores, 10 blocks                              (as in run.sh)
#   B  20 MB: 900000 lines of junk and blanks, 500 scores  (run.sh: 200 MB)
#   B2 the same with a quarter of the lines number-led junk (run.sh: 9 M lines)
#   B3 900000 lines, the junk lines blanks only, 500 scores (run.sh: 9 M lines)
#   C  9999 scores, 100000 blocks, over the old table      (run.sh: 1000000 blocks)
#   D  one line of 50 MB                                   (run.sh: 500 MB)
#   E  9999 scores, nine of them near 2000000000           (as in run.sh)
#
#   bench/callgrind.sh BUILD_DIR SCRATCH_DIR
#
# BUILD_DIR as for bench/run.sh. SCRATCH_DIR receives the data files and the callgrind
# profiles (SCRATCH_DIR/cg_*/callgrind.out, for callgrind_annotate) and is left behind.
# The floors' counts are shown beside the program's for scale; they are user-space
# instructions only, and a floor's work is mostly in the kernel.
#
# B and B3 are then counted for every line scan form the processor runs
# (bench/scoredist_form). Valgrind runs the program on a processor of its own without
# AVX-512, so the AVX-512 form is counted by bench/count_instructions, which
# single-steps it on this one: the same count as callgrind's (within 2 % on the AVX2
# form), at some minutes for each.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
program=$build/scoredist
make_data=$build/bench/make_data
form_program=$build/bench/scoredist_form
stepper=$build/bench/count_instructions
for tool in "$program" "$make_data" "$form_program" "$stepper"; do
  [[ -x $tool ]] || { echo "missing $tool (configure with -DSCOREDIST_BENCH=ON and build)" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
source "$(dirname "$0")/workloads.sh"
printf '\n%s\n' "$rule" >"$scratch/closing_rule"

# instructions DIR LOG: the Ir total from a callgrind log.
instructions() { sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$1/$2"; }

# profile_program DIR: the program under callgrind in DIR; checks the status, the table's
# closing rule and prints the Ir total.
profile_program() {
  local dir=$1 status=0
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
    "$program" <keyboard >screen.txt 2>valgrind.log) || status=$?
  [[ $status == 0 ]] || { echo "$dir: the program ended with status $status" >&2; exit 1; }
  tail -c "$(stat -c %s "$scratch/closing_rule")" "$dir/data.tbl.txt" | cmp -s - "$scratch/closing_rule" ||
    { echo "$dir: the table file does not end with the closing rule" >&2; exit 1; }
  instructions "$dir" valgrind.log
}

# profile_floor DIR COMMAND...: a floor command under callgrind in DIR; prints the Ir total.
profile_floor() {
  local dir=$1
  shift
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=floor.callgrind.out \
    "$@" >/dev/null 2>floor.valgrind.log) || { echo "$dir: floor $1 failed" >&2; exit 1; }
  instructions "$dir" floor.valgrind.log
}

echo "generating data in $scratch"
lines_b=900000
dir_a=$(workload_dir cg_a 10 scores)
dir_b=$(workload_dir cg_b 10 junk "$lines_b" 500)
dir_b2=$(workload_dir cg_b2 10 led_junk "$lines_b" 500)
dir_b3=$(workload_dir cg_b3 10 blank_junk "$lines_b" 500)
dir_c=$(workload_dir cg_c 100000 scores)
dir_d=$(workload_dir cg_d 10 long 50000000)
dir_e=$(workload_dir cg_e 10 tall)
prepare_old_table "$dir_c"

echo "valgrind $(valgrind --version | sed 's/valgrind-//'), $(basename "$program") from $build"
printf '%-22s %15s %15s %8s  %s\n' workload program_Ir floor_Ir ratio "floor / note"
row() {
  awk -v n="$1" -v p="$2" -v f="$3" -v floor="$4" -v note="$5" \
    'BEGIN { printf "%-22s %15d %15d %8.2f  %s%s\n", n, p, f, (f > 0) ? p / f : 0, floor, note }'
}
a=$(profile_program "$dir_a")
row "A whole run" "$a" "$(profile_floor "$dir_a" /bin/true)" "/bin/true" ""
b=$(profile_program "$dir_b")
b_floor=$(profile_floor "$dir_b" wc -l data.csv)
row "B junk 20 MB" "$b" "$b_floor" "wc -l" \
  "$(awk -v p="$b" -v f="$b_floor" -v l="$lines_b" 'BEGIN { printf "; %.1f Ir a line (wc -l %.2f), %d lines", p / l, f / l, l }')"
b2=$(profile_program "$dir_b2")
row "B2 number-led 20 MB" "$b2" "$(profile_floor "$dir_b2" wc -l data.csv)" "wc -l" \
  "$(awk -v p="$b2" -v l="$lines_b" 'BEGIN { printf "; %.1f Ir a line", p / l }')"
b3=$(profile_program "$dir_b3")
row "B3 blank lines 5 MB" "$b3" "$(profile_floor "$dir_b3" wc -l data.csv)" "wc -l" \
  "$(awk -v p="$b3" -v l="$lines_b" 'BEGIN { printf "; %.1f Ir a line", p / l }')"
c=$(profile_program "$dir_c")
row "C 100000 blocks" "$c" "$(profile_floor "$dir_c" dd if=same_bytes of=old_copy bs=1M status=none)" "dd" \
  "; $(stat -c %s "$dir_c/same_bytes") bytes"
d=$(profile_program "$dir_d")
row "D one 50 MB line" "$d" "$(profile_floor "$dir_d" wc -l data.csv)" "wc -l" ""
e=$(profile_program "$dir_e")
row "E tall scores" "$e" "$a" "the A run" ""

for check in "a 9999" "b 500" "b2 500" "b3 500" "c 9999" "d 0" "e 9999"; do
  read -r name want <<<"$check"
  got=$(grep -a '受験者数>' "$scratch/cg_$name/screen.txt" | tr -dc '0-9')
  [[ $got == "$want" ]] || { echo "workload $name: the screen shows $got scores, expected $want" >&2; exit 1; }
done

# B and B3 by form. A form the processor cannot run ends with status 3 before it reads a
# byte.
by_form() {
  local name=$1 dir=$2 form count how got status
  echo "$name by line scan form (Ir a line = all instructions of the run / $lines_b lines):"
  for form in plain sse2 avx2 avx512; do
    status=0
    "$form_program" "$form" </dev/null >/dev/null 2>&1 || status=$?
    [[ $status != 3 ]] || { echo "  $form: this processor cannot run it"; continue; }
    if [[ $form == avx512 ]]; then
      (cd "$dir" && "$stepper" -i keyboard -o screen.txt -- "$form_program" "$form" 2>stepper.log) ||
        { echo "$dir: the $form form failed" >&2; exit 1; }
      count=$(sed -n 's/^instructions=//p' "$dir/stepper.log")
      how="single-stepped"
    else
      (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="callgrind.$form.out" \
        "$form_program" "$form" <keyboard >screen.txt 2>"valgrind.$form.log") ||
        { echo "$dir: the $form form failed" >&2; exit 1; }
      count=$(instructions "$dir" "valgrind.$form.log")
      how="callgrind"
    fi
    got=$(grep -a '受験者数>' "$dir/screen.txt" | tr -dc '0-9')
    [[ $got == 500 ]] || { echo "$name, $form form: the screen shows $got scores, expected 500" >&2; exit 1; }
    awk -v f="$form" -v p="$count" -v l="$lines_b" -v how="$how" \
      'BEGIN { printf "  %-7s %12d Ir  %5.1f Ir a line  (%s)\n", f, p, p / l, how }'
  done
}
by_form B "$dir_b"
by_form B3 "$dir_b3"
