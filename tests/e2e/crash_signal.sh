#!/usr/bin/env bash
# A real crash of the program, from outside: a copy that gets SIGSEGV (and
# another SIGABRT) while it runs writes the line "Unhandled exception: signal N
# (NAME)." into its log, copies the log to crash.Qmxdemo.log and exits with
# status 255; the next start offers the error report. So does a copy whose
# log file failed from its 50th line on (an I/O error; the preloaded library
# QMX_LOG_WRITES makes it fail and copies the log's lines, wherever they go,
# to a file of the script's): the log went to stderr, and the crash log is
# what the log file took, then the signal's line and "Forced exit.". Needs
# QMXDEMO, QMX_LOG_WRITES and QMX_DATA_DIR.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
e2e_workspace 30
# A sanitizer build hands the signal on to its own handler after the crash
# log is written; its report is not what this test looks at.
export ASAN_OPTIONS="$ASAN_OPTIONS:handle_abort=0"
cd "$work/run"

while read -r number name log_file; do
  label="$name (log file $log_file)"
  export U3_APP_DATA_PATH="$work/user-$name-$log_file"
  user="$U3_APP_DATA_PATH/3.51"
  # The first start (English, so that nothing waits for a language choice).
  mkdir -p "$user"
  printf '[Kez]\r\ndefaultLanguage=0\r\n' >"$user/Qmxdemo.cfg"
  rm -f "$log"
  if [ "$log_file" = fails ]; then
    env LD_PRELOAD="$QMX_LOG_WRITES" QMX_LOG_FAIL_FROM=50 QMX_LOG_COPY_FD=3 "$QMXDEMO" 3>"$work/lines" 2>/dev/null &
    pid=$!
    wait_for_line "$work/lines" "Entering game loop." 60 || fail "$label: the game loop never started"
  else
    "$QMXDEMO" &
    pid=$!
    wait_for_line "$log" "Entering game loop." 60 || fail "$label: the game loop never started"
  fi
  kill -s "$name" "$pid"
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -ne 0 ] || fail "$label: the program exited with 0 after the signal"
  crash="$user/crash.Qmxdemo.log"
  [ -f "$crash" ] || fail "$label: no crash log"
  grep -q $'ErrorManager::error(): Unhandled exception: signal '"$number"' ('"$name"$').\r$' "$crash" ||
    fail "$label: the crash log holds no signal line"
  [ "$(grep -c 'Unhandled exception' "$crash")" -eq 1 ] || fail "$label: the signal line is not there once"
  if [ "$log_file" = fails ]; then
    [ "$(wc -l <"$log")" -eq 49 ] || fail "$label: the log file took $(wc -l <"$log") lines, not 49"
    {
      cat "$log"
      printf '\tErrorManager::error(): Unhandled exception: signal %s (%s).\r\n' "$number" "$name"
      printf '\tErrorManager::error(): Forced exit.\r\n'
    } | cmp -s - "$crash" || fail "$label: the crash log is not what the log file took and the signal's lines"
  else
    grep -q "Entering game loop." "$crash" || fail "$label: the crash log is not the run's log"
  fi

  # The next start offers the error report.
  run_once "$log" "$label: the start after the crash" "An error report has been found on your computer."
done <<TABLE
11 SIGSEGV written
6 SIGABRT written
11 SIGSEGV fails
TABLE
echo "crash_signal: all checks passed"
