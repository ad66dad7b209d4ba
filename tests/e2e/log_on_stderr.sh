#!/usr/bin/env bash
# The log's last resort, stderr, costs the player nothing.
#   - A copy whose log file stops taking lines (a file-size limit, with
#     SIGXFSZ at its default or ignored; an I/O error from its 50th line on;
#     a log file that cannot be created at all) while stderr cannot take them
#     either (a pipe whose reader has ended, a closed descriptor, /dev/full)
#     runs on: the lock record names it all along, -U3stop closes it with
#     status 0, and it saves the player's files as it closes.
#   - A fatal error after the log went to stderr (a cut data archive, the log
#     failing from its 50th line) leaves a crash log that is what the log
#     file took, then the lines that went to stderr, ending with the error
#     and "Forced exit."; the next start offers it.
# The log's lines are followed wherever they go through the copy that the
# preloaded library QMX_LOG_WRITES makes of them, which also makes the log
# file fail. Needs QMXDEMO, QMX_LOG_WRITES and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace
[ -f "${QMX_LOG_WRITES:-}" ] || fail "QMX_LOG_WRITES does not name the library that follows the log"
# English, so that the start after the crash asks nothing before its report.
english_user
lines="$work/lines"
cd "$work/run"

# Starts the program in the background (its pid in `pid`) with its log file
# stopping as `stops` says and its stderr as `stderr` says: "file" is
# $work/stderr. The log's lines go to $lines as well, read by the job whose
# pid is in `copier`.
# stops: size-limit-default, size-limit-ignored, write-error or no-file;
# stderr: pipe-without-reader, closed, full or file.
start() {  # stops, stderr
  local before=() program copy reader err
  case $1 in
    size-limit-default) before=(env --default-signal=XFSZ prlimit --fsize=4096) ;;
    size-limit-ignored) before=(env --ignore-signal=XFSZ prlimit --fsize=4096) ;;
    write-error) before=(env QMX_LOG_FAIL_FROM=50) ;;
    no-file) rm -f "$log" && mkdir "$log" ;;
  esac
  rm -f "$work/copy.fifo" "$work/stderr.fifo"
  mkfifo "$work/copy.fifo" "$work/stderr.fifo"
  cat "$work/copy.fifo" >"$lines" &
  copier=$!
  exec {copy}>"$work/copy.fifo"
  program=(env LD_PRELOAD="$QMX_LOG_WRITES" QMX_LOG_COPY_FD=$copy "$QMXDEMO")
  case $2 in
    pipe-without-reader)
      # Opened to read and write, then to write; once the first is closed,
      # nothing reads this pipe.
      exec {reader}<>"$work/stderr.fifo" {err}>"$work/stderr.fifo"
      exec {reader}<&-
      "${before[@]}" "${program[@]}" </dev/null >/dev/null 2>&"$err" &
      pid=$!
      exec {err}>&-
      ;;
    closed) "${before[@]}" "${program[@]}" </dev/null >/dev/null 2>&- & pid=$! ;;
    full) "${before[@]}" "${program[@]}" </dev/null >/dev/null 2>/dev/full & pid=$! ;;
    file) "${before[@]}" "${program[@]}" </dev/null >/dev/null 2>"$work/stderr" & pid=$! ;;
  esac
  exec {copy}>&-
}

# Waits for the end of the program started by `start` (its status in `rc`)
# and of the copy of its log.
ended() {
  wait $pid
  rc=$?
  pid=
  wait $copier
}

while read -r stops stderr; do
  label="log: $stops, stderr: $stderr"
  start "$stops" "$stderr"
  wait_for_line "$lines" "Entering game loop." 60 || fail "$label: the copy never entered the game loop"
  [ "$(head -n1 "$user/Qmxdemo.lock")" = "$pid" ] || fail "$label: the lock record does not name the copy first"
  # Written as the copy closes.
  rm -f "$user/Qmxdemo.hst" "$user/Qmxdemo.pro"
  copy=$pid
  ask_to_stop "$label" $copy
  ended
  [ $rc -eq 0 ] || fail "$label: the copy exited with $rc"
  tail -n1 "$lines" | grep -q "Kez::~Kez(): Done. Clean exit." || fail "$label: the log does not end with a clean exit"
  [ "$(head -n1 "$user/Qmxdemo.lock")" = "$copy" ] || fail "$label: the lock record does not name the copy first"
  [ -f "$log" ] && grep -q "Done. Clean exit." "$log" && fail "$label: the log file did not stop taking lines"
  for file in Qmxdemo.hst Qmxdemo.pro; do
    [ -f "$user/$file" ] || fail "$label: $file was not saved as the copy closed"
  done
  [ "$stops" = no-file ] && rmdir "$log"
done <<TABLE
size-limit-default pipe-without-reader
size-limit-default closed
size-limit-default full
size-limit-ignored pipe-without-reader
size-limit-ignored closed
size-limit-ignored full
write-error pipe-without-reader
write-error closed
write-error full
no-file pipe-without-reader
TABLE

# A fatal error after the log went to stderr: the data archive is cut.
label="a fatal error after the log went to stderr"
mv Qmxdemo.dat "$work/whole.dat"
head -c $(($(stat -c %s "$work/whole.dat") / 2)) "$work/whole.dat" >Qmxdemo.dat
rm -f "$user/crash.Qmxdemo.log"
start write-error file
ended
[ $rc -eq 255 ] || fail "$label: the program exited with $rc, not 255"
crash="$user/crash.Qmxdemo.log"
[ -f "$crash" ] || fail "$label: no crash log"
[ "$(wc -l <"$log")" -eq 49 ] || fail "$label: the log file took $(wc -l <"$log") lines, not 49"
cmp -s -n "$(stat -c %s "$log")" "$log" "$crash" ||
  fail "$label: the crash log does not start with what the log file took"
grep -qF $'\tErrorManager::error(): Error: Archive \'./Qmxdemo.dat\' is damaged' "$crash" ||
  fail "$label: the crash log does not hold the error"
grep -qF "Kez::Kez(): Started." "$crash" || fail "$label: the crash log does not hold the lines that went to stderr"
tail -n1 "$crash" | grep -qE $'^(\\+[0-9]+)?\tErrorManager::error\\(\\): Forced exit\\.\r$' ||
  fail "$label: the crash log does not end with the forced exit"
mv "$work/whole.dat" Qmxdemo.dat
run_once "$log" "$label: the next start" "An error report has been found on your computer."
echo "log_on_stderr: all checks passed"
