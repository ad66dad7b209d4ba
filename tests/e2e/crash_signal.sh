#!/usr/bin/env bash
# A real crash of the program, from outside: a copy that gets SIGSEGV (and
# another SIGABRT) while it runs writes the line "Unhandled exception: signal N
# (NAME)." into its log, copies the log to crash.Qmxdemo.log and exits with
# status 255; the next start offers the error report. Needs QMXDEMO and
# QMX_DATA_DIR.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
e2e_workspace 30
# A sanitizer build hands the signal on to its own handler after the crash
# log is written; its report is not what this test looks at.
export ASAN_OPTIONS="$ASAN_OPTIONS:handle_abort=0"
cd "$work/run"

for case in "11 SIGSEGV" "6 SIGABRT"; do
  set -- $case
  number=$1 name=$2
  export U3_APP_DATA_PATH="$work/user-$name"
  user="$U3_APP_DATA_PATH/3.51"
  # The first start (English, so that nothing waits for a language choice).
  mkdir -p "$user"
  printf '[Kez]\r\ndefaultLanguage=0\r\n' >"$user/Qmxdemo.cfg"
  rm -f "$log"
  "$QMXDEMO" &
  pid=$!
  wait_for_line "$log" "Entering game loop." 60 || fail "$name: the game loop never started"
  kill -s "$name" "$pid"
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -ne 0 ] || fail "$name: the program exited with 0 after the signal"
  crash="$user/crash.Qmxdemo.log"
  [ -f "$crash" ] || fail "$name: no crash log"
  grep -q $'ErrorManager::error(): Unhandled exception: signal '"$number"' ('"$name"$').\r$' "$crash" ||
    fail "$name: the crash log holds no signal line"
  [ "$(grep -c 'Unhandled exception' "$crash")" -eq 1 ] || fail "$name: the signal line is not there once"
  grep -q "Entering game loop." "$crash" || fail "$name: the crash log is not the run's log"

  # The next start offers the error report.
  run_once "$log" "$name: the start after the crash" "An error report has been found on your computer."
done
echo "crash_signal: all checks passed"
