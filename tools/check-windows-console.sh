#!/usr/bin/env bash
# The Windows build at a console, the way a teacher uses it: scoredist.exe under Wine in a
# tmux pane, answered with send-keys. The other Windows checks use pipes and files; this
# one goes through the console code (UTF-16 reads and writes, the code pages, Ctrl+C).
#   - a complete run with a Japanese name, a character outside the BMP included: the pane
#     shows what the Linux build writes, with the typed answers echoed behind the prompts,
#     and the table file is the Linux build's;
#   - Ctrl+C at the range prompt ends the run at once and keeps the table file's lines;
#   - a name typed in quotes, as Windows' "Copy as path" gives it, is the name inside them;
#   - a mistyped name in a console of the program's own (the window a double-click opens,
#     which closes as the program ends) leaves the report on the screen until Return;
#     started from cmd, whose console it shares, the program ends at once.
# Needs build/scoredist (tools/test.sh) and build-windows/scoredist.exe (tools/build-windows.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-windows"
exe="$build/scoredist.exe"
linux="$top/build/scoredist"
for program in "$exe" "$linux"; do
  [ -f "$program" ] || { echo "no $program: build it first" >&2; exit 2; }
done
"$top/tools/lib/install-packages.sh" tmux
. "$top/tools/lib/wine-prefix.sh"

work=$(mktemp -d)
# What cmd is given: the program's Windows name, on Wine's drive for the root folder.
exe_windows_path="Z:${exe//\//\\}"
socket="scoredist-console-$$"
# One tmux server of our own, on its own socket, ended with the Wine server.
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Starts scoredist.exe in a new pane in folder $1; its exit status goes to $1/../status.
# Standard error goes to $work/trace, or with $2 = console to the pane, so that the
# program has the console to itself as after a double-click; with $2 = cmd it is started
# by cmd /c, which shares the console with it.
start() {
  local folder=$1 how=${2:-trace} command
  rm -f "$folder/../status"
  case $how in
    trace) command="/usr/lib/wine/wine64 '$exe' 2>'$work/trace'" ;;
    console) command="/usr/lib/wine/wine64 '$exe'" ;;
    cmd) command="/usr/lib/wine/wine64 cmd /c '$exe_windows_path'" ;;
  esac
  # Wide enough that no line wraps; a wide character takes two cells.
  tmux -L "$socket" new-session -d -s run -x 200 -y 80 -c "$folder" \
    "env WINEPREFIX='$WINEPREFIX' WINEDEBUG='${WINEDEBUG:--all}' LANG=C.UTF-8 $command;
     echo \$? >'$folder/../status'; sleep 600"
}
pane() { tmux -L "$socket" capture-pane -p -J -S - -t run; }
# Waits up to 20 s for the pane to end with the text in $1 (blanks at line ends dropped).
wait_for_prompt() {
  local want i
  want=$(printf '%s' "$1" | sed 's/[[:space:]]*$//')
  for i in $(seq 200); do
    if pane | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | sed 's/[[:space:]]*$//' | tail -n 1 | grep -qF -- "$want"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the pane never showed: $1"
  return 1
}
wait_for_status() {
  local folder=$1 i
  for i in $(seq 200); do
    [ -s "$folder/../status" ] && { cat "$folder/../status"; return 0; }
    sleep 0.1
  done
  echo "none"
}
# The pane's text as the terminal shows it: blanks at line ends and empty lines at the end dropped.
tidy() { sed 's/[[:space:]]*$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# A complete run typed at the console: the pane must show what the Linux build writes, with
# each answer echoed behind its prompt as the console does in line mode, and the table file
# must be the Linux build's. $1 is the data file's name, $2 the Wine debug channels, $3 the
# name as typed (the data file's name when not given).
complete_run() {
  local name=$1 table="${1%%.*}.tbl.txt" debug=$2 typed=${3:-$1} status
  rm -rf "$work/windows" "$work/linux"
  mkdir -p "$work/windows/run" "$work/linux"
  cp "$top/examples/scores.csv" "$work/windows/run/$name"
  cp "$top/examples/scores.csv" "$work/linux/$name"
  (cd "$work/linux" && printf '%s\n\n\n\n' "$typed" | "$linux" >"$work/linux.screen")
  python3 - "$work/linux.screen" "$typed" >"$work/expected" <<'PY'
import sys
screen = open(sys.argv[1], encoding="utf-8").read()
answers = [("> データファイル名: ", sys.argv[2]), ("> 最小値, 最大値: ", ""), ("(リターンすると = 10)：", ""),
           ("★★よければリターンしてください★★\n", "")]
out, at = "", 0
for prompt, typed in answers:
    end = screen.index(prompt, at) + len(prompt)
    out += screen[at:end] + typed + "\n"
    at = end
sys.stdout.write(out + screen[at:])
PY
  WINEDEBUG=$debug start "$work/windows/run"
  wait_for_prompt "> データファイル名:" && tmux -L "$socket" send-keys -t run -l "$typed" && tmux -L "$socket" send-keys -t run Enter
  wait_for_prompt "> 最小値, 最大値:" && tmux -L "$socket" send-keys -t run Enter
  wait_for_prompt "(リターンすると = 10)：" && tmux -L "$socket" send-keys -t run Enter
  wait_for_prompt "★★よければリターンしてください★★" && tmux -L "$socket" send-keys -t run Enter
  status=$(wait_for_status "$work/windows/run")
  pane | tidy >"$work/pane"
  tmux -L "$socket" kill-session -t run
  [ "$status" = 0 ] || fail "exit status $status, not 0"
  [ "$debug" != -all ] || [ ! -s "$work/trace" ] || fail "standard error: $(cat "$work/trace")"
  cmp "$work/linux/$table" "$work/windows/run/$table" || fail "the table file differs from the Linux build's"
  # Wine's console may begin with an empty line of its own; the program's first bytes are two line ends.
  tidy <"$work/expected" | sed -e '/./,$!d' >"$work/expected.trimmed"
  sed -e '/./,$!d' "$work/pane" >"$work/pane.trimmed"
}

echo "== a complete run at the console, with a Japanese name"
complete_run "成績.csv" -all
diff -u "$work/expected.trimmed" "$work/pane.trimmed" >&2 || fail "the pane differs from the Linux build's screen"

# Wine's console shows each half of a surrogate pair as a replacement character, in the
# echo as well, so the pane cannot tell; its trace shows what the program handed over.
echo "== a name with a character outside the BMP"
complete_run "𠮷野1組.csv" trace+console
grep -aqF 'WriteConsoleW' "$work/trace" || fail "no console writes in Wine's trace: was the pane a console?"
grep -aqF ' \d842\dfb7\91ce1\7d44.tbl.txt' "$work/trace" ||
  fail "the table file's name did not reach the console as one surrogate pair"

echo "== Ctrl+C at the range prompt"
name="成績.csv"
table="成績.tbl.txt"
rm -rf "$work/windows" "$work/linux"
mkdir -p "$work/windows/run" "$work/linux"
cp "$top/examples/scores.csv" "$work/windows/run/$name"
cp "$top/examples/scores.csv" "$work/linux/$name"
# The Linux build's table file when the keyboard ends at the same prompt: the lines so far.
(cd "$work/linux" && printf '%s\n' "$name" | "$linux" >/dev/null 2>&1) || true
start "$work/windows/run"
wait_for_prompt "> データファイル名:" && tmux -L "$socket" send-keys -t run "$name" Enter
wait_for_prompt "> 最小値, 最大値:"
# The table file is written out just after the prompt shows, before the keyboard is read.
for i in $(seq 50); do
  cmp -s "$work/linux/$table" "$work/windows/run/$table" && break
  sleep 0.1
done
tmux -L "$socket" send-keys -t run C-c
status=$(wait_for_status "$work/windows/run")
pane | tidy >"$work/pane"
tmux -L "$socket" kill-session -t run
# STATUS_CONTROL_C_EXIT (0xC000013A); Wine passes on its low byte.
[ "$status" = 58 ] || fail "exit status $status after Ctrl+C, not 58 (STATUS_CONTROL_C_EXIT)"
[ ! -s "$work/trace" ] || fail "standard error after Ctrl+C: $(cat "$work/trace")"
tail -n 1 "$work/pane" | grep -qF "> 最小値, 最大値:" || fail "something was written after Ctrl+C: $(tail -n 2 "$work/pane")"
cmp "$work/linux/$table" "$work/windows/run/$table" || fail "the table file after Ctrl+C is not the lines so far"

echo "== a name typed in quotes, as Copy as path gives it"
complete_run "成績.csv" -all '"成績.csv"'
diff -u "$work/expected.trimmed" "$work/pane.trimmed" >&2 || fail "the pane differs from the Linux build's screen"

# A mistyped name: the Linux build's report, then (in a window of its own) the line that
# says Return closes the window, as the guide's section 6.4 shows it, and the program
# waits for it.
mistyped_name() {
  local how=$1 status
  rm -rf "$work/windows"
  mkdir -p "$work/windows/run"
  start "$work/windows/run" "$how"
  wait_for_prompt "> データファイル名:" && tmux -L "$socket" send-keys -t run "misspelt.csv" Enter
  if [ "$how" = console ]; then
    wait_for_prompt "リターンを押すとこのウィンドウを閉じます．"
    sleep 0.5
    [ ! -s "$work/windows/status" ] || fail "the window of its own did not wait after the fatal stop"
    pane | tidy | tail -n 4 >"$work/pane"
    printf '%s\n' "scoredist: データファイルを開くところで止まりました（データファイル 'misspelt.csv'）" \
      "scoredist: 実行時エラー: File 'misspelt.csv' does not exist" "" " リターンを押すとこのウィンドウを閉じます．" \
      >"$work/expected"
    diff -u "$work/expected" "$work/pane" >&2 || fail "the report and the closing line differ"
    tmux -L "$socket" send-keys -t run Enter
  fi
  status=$(wait_for_status "$work/windows/run")
  pane | tidy >"$work/pane"
  tmux -L "$socket" kill-session -t run
  [ "$status" = 2 ] || fail "exit status $status after the fatal stop, not 2"
  if [ "$how" = cmd ]; then
    grep -qF "リターンを押すと" "$work/pane" && fail "started from cmd, the program waited after the fatal stop"
    tail -n 1 "$work/pane" | grep -qF "File 'misspelt.csv' does not exist" || fail "the report is not the pane's last line"
  fi
  return 0
}
echo "== a mistyped name in a window of the program's own"
mistyped_name console
echo "== a mistyped name, started from cmd"
mistyped_name cmd

if [ $failures -gt 0 ]; then
  echo "the console check failed ($failures)" >&2
  exit 1
fi
echo "the console check passed"
