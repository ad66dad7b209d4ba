#!/usr/bin/env bash
# The user data folder and the one-copy guard as a user meets them at start-up:
#   - a portable folder below two missing folders is created, settings inside;
#     Ctrl+C (SIGINT, at its default as in a terminal) closes the copy cleanly;
#   - a folder that cannot be made (a regular file stands where it should be;
#     tests run as root, so rights would not stop a write) is said on stderr and
#     in the log, which goes to the current folder, and the program runs on;
#   - a second copy says which copy runs (folder and pid) and exits 0,
#     leaving the running copy's log alone;
#   - "-U3stop" with nothing running exits 1 and says so; an idle copy it
#     asks to close closes within its wait: it is silent and exits 0, and the
#     copy ends cleanly;
#   - "-U3stop" against a lock whose record names a process of another pid
#     namespace (a copy in a container wrote its own pid, which here is an
#     unrelated process) signals nothing, says why and exits 1;
#   - "-U3stop" while a copy runs and the record names, whole, a process that
#     has the lock file open without holding its lock signals nothing, says
#     why and exits 1, and the copy runs on;
#   - "-U3stop" while the copy is stopped (SIGSTOP) asks it all the same, says
#     that it still runs and exits 1; continued, the copy closes cleanly;
#   - a copy asked to close right after it took the lock, before anything
#     else of its start, by "-U3stop" or by Ctrl+C, closes cleanly with
#     status 0 ("-U3stop" is silent and exits 0), and the run folder's log is
#     that copy's own, not the one an earlier run left there, and names the
#     leftover of an interrupted save that the start removed; so does a copy
#     that cannot open its display, which ends with status 255 and a log that
#     says why;
#   - a log file that stops taking lines (files may not grow past a size, as
#     on a disk that is all but full) is said once on stderr, naming it and
#     why, and the rest of the log goes there: every save that failed is
#     named there whole.
# Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
work=$(mktemp -d)
pid=
opener=
stopper=
reader=
trap 'for p in $pid $opener $stopper $reader; do kill "$p" 2>/dev/null; kill -CONT "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; for f in "$work"/run/Qmxdemo.log "$work"/*.err; do echo "--- $f"; cat "$f" 2>/dev/null; done; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset U3_APP_DATA_PATH
mkdir -p "$work/run" "$work/home"
copy_data "$work/run"
cd "$work/run"
log="$work/run/Qmxdemo.log"
printf 'not a folder' >"$work/file"

# Starts the program in the background with the environment (and env's
# options) given as arguments; its stderr goes to $work/first.err. Waits for
# the game loop.
start() {
  rm -f "$log"
  env "$@" "$QMXDEMO" 2>"$work/first.err" &
  pid=$!
  wait_for_line "$log" "Entering game loop." 60 || fail "never entered the game loop ($*)"
}
# Ends the running program with the window's close message (SIGTERM), as
# "-U3stop" would where there is a lock to find it by.
stop() {
  kill -TERM $pid
  ended
}
# Waits for the running program's own end: exit 0 and a clean exit in its log.
ended() {
  wait $pid
  local rc=$?
  pid=
  [ $rc -eq 0 ] || fail "exited with $rc"
  grep -q "Done. Clean exit." "$log" || fail "no clean exit in the log"
}
# Waits until the command given holds, looking every 50 ms; `fail`s saying
# `what` did not happen after `seconds`.
wait_until() {  # seconds, what, command...
  local seconds=$1 what=$2 limit=$((SECONDS + $1))
  shift 2
  until "$@"; do
    [ $SECONDS -lt $limit ] || fail "$what did not happen within $seconds s"
    sleep 0.05
  done
}
# The state letter of process $1 (R, S, T, Z...), empty when it is gone.
state_of() {
  sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1
}
# Whether -U3stop ended with status 0 (`rc`) and said nothing (on stderr,
# in $work/stop.err): the copy it asked closed within its wait.
silent_success() {  # label, rc
  [ "$2" -eq 0 ] || fail "$1: -U3stop exited with $2, saying: $(cat "$work/stop.err")"
  [ -s "$work/stop.err" ] && fail "$1: -U3stop said: $(cat "$work/stop.err")"
  return 0
}

# 1. Missing parents of the portable folder are created. Ctrl+C, which a
# script's background job starts ignoring, is as a terminal gives it: it
# closes the copy cleanly.
start --default-signal=INT U3_APP_DATA_PATH="$work/new/deeper" HOME="$work/home"
kill -INT $pid
ended
[ -f "$work/new/deeper/3.51/Qmxdemo.cfg" ] || fail "no settings file in the created folder"
[ -s "$work/first.err" ] && fail "stderr of a normal run is not empty: $(cat "$work/first.err")"

# 2. Unusable folders, portable and not: stderr and the log in the current folder say so.
while read -r variable place folder; do
  start "$variable=$work/file/$place" HOME="$work/home"
  stop
  problem="The user data folder $work/file/$folder cannot be used (Not a directory): settings, screenshots and crash files are not saved this run."
  grep -qxF "qmxdemo: $problem" "$work/first.err" || fail "$variable: stderr does not say the folder is unusable"
  grep -qF "qmxdemo: cannot lock $work/file/${folder}Qmxdemo.lock: Not a directory; running without the one-copy guard." \
    "$work/first.err" || fail "$variable: stderr does not say the lock cannot be taken"
  grep -qF "Logger::Logger(): $problem" "$log" || fail "$variable: the log in the current folder does not say it"
  [ ! -e "$work/home/.local" ] || fail "$variable: something was written below HOME"
done <<TABLE
U3_APP_DATA_PATH portable portable/3.51/
XDG_DATA_HOME share share/Quarnel/Qmxdemo/3.51/
TABLE

# 3. A second copy names the running one and exits 0; 4. -U3stop with and without a running copy.
export U3_APP_DATA_PATH="$work/user"
start
first=$pid
timeout 20 "$QMXDEMO" 2>"$work/second.err"
rc=$?
[ $rc -eq 0 ] || fail "second copy exited with $rc"
[ "$(cat "$work/second.err")" = "qmxdemo: already running for the user data folder $work/user/3.51/ (pid $first); this copy ends." ] ||
  fail "second copy's stderr: $(cat "$work/second.err")"
# It started in the same folder, where the running copy writes its log: it
# leaves that log alone.
grep -q "Entering game loop." "$log" || fail "the second copy wrote over the running copy's log"
# An idle copy has no reason to outlast -U3stop's wait: only status 0 and
# silence count here.
timeout 60 "$QMXDEMO" -U3stop 2>"$work/stop.err"
silent_success "-U3stop of a running copy" $?
ended
timeout 20 "$QMXDEMO" -U3stop 2>"$work/stop.err"
rc=$?
[ $rc -eq 1 ] || fail "-U3stop with nothing running exited with $rc"
[ "$(cat "$work/stop.err")" = "qmxdemo -U3stop: no copy is running for the user data folder $work/user/3.51/." ] ||
  fail "-U3stop with nothing running said: $(cat "$work/stop.err")"

# Whether the process $1 (a child of this script) runs and was sent no signal:
# one sent would be pending still, or have ended it (a zombie until waited for).
unsignalled() {
  local state
  state=$(state_of "$1")
  [ -n "$state" ] && [ "$state" != Z ] && ! grep -qE '^(SigPnd|ShdPnd):.*[1-9a-f]' "/proc/$1/status"
}

# Runs "-U3stop", which must signal nothing: it exits 1 with the line saying
# that the copy running for the folder, whose record names the pid $1,
# cannot be stopped, and why ($2).
expect_refusal() {  # pid, reason
  local rc said
  timeout 20 "$QMXDEMO" -U3stop 2>"$work/stop.err"
  rc=$?
  [ $rc -eq 1 ] || fail "-U3stop ($2) exited with $rc"
  said="qmxdemo -U3stop: cannot stop the copy running for the user data folder $work/user/3.51/ (pid $1): $2;"
  said+=" no signal was sent."
  [ "$(cat "$work/stop.err")" = "$said" ] || fail "-U3stop ($2) said: $(cat "$work/stop.err")"
}

# 5. The lock is held (here by this script) and its record names a `sleep`,
# with a pid namespace that is not this one's.
sleep 600 &
pid=$!
exec {held}>>"$work/user/3.51/Qmxdemo.lock"
flock -n "$held" || fail "the script could not take the lock"
printf '%s\nboot_id %s\npid_namespace 1:1\nstart_time 1\n' "$pid" "$(cat /proc/sys/kernel/random/boot_id)" \
  >"$work/user/3.51/Qmxdemo.lock"
expect_refusal $pid \
  "it runs in another process namespace (a container or sandbox), whose process ids are not this one's" {held}>&-
exec {held}>&-
unsignalled $pid || fail "-U3stop signalled the process the lock file names"
kill $pid
wait $pid
pid=

# 6. A copy runs and holds the lock; a `sleep` has the lock file open without
# its lock, and the record names the sleep whole: its pid and start time,
# this system's boot id and this pid namespace.
start
lockfile="$work/user/3.51/Qmxdemo.lock"
sleep 600 3<"$lockfile" &
opener=$!
has_lock_file_open() { [ "$(stat -L -c %d:%i "/proc/$opener/fd/3" 2>/dev/null)" = "$(stat -c %d:%i "$lockfile")" ]; }
wait_until 30 "the sleep opening the lock file" has_lock_file_open
started=$(sed 's/.*) //' "/proc/$opener/stat" | cut -d' ' -f20)
printf '%s\nboot_id %s\npid_namespace %s\nstart_time %s\n' "$opener" "$(cat /proc/sys/kernel/random/boot_id)" \
  "$(stat -L -c '%d:%i' /proc/self/ns/pid)" "$started" >"$lockfile"
expect_refusal $opener "the process of that id on this system has the lock file open but is not shown to hold its lock"
unsignalled $opener || fail "-U3stop signalled the process that only has the lock file open"
unsignalled $pid || fail "the running copy was signalled or ended"
stop
kill $opener
wait $opener
opener=

# 7. A copy that cannot close within -U3stop's wait (stopped, as a busy
# machine may keep it from running): -U3stop asks it, says that it still runs
# and exits 1, an outcome the scripts' stop accepts; continued, the copy
# closes cleanly.
start
kill -STOP $pid
ask_to_stop "-U3stop of a stopped copy" $pid
[ "$still_closing" -eq 1 ] || fail "-U3stop of a stopped copy did not say that it still runs"
unsignalled $pid && fail "-U3stop did not ask the stopped copy to close"
kill -CONT $pid
ended

# 8. A copy asked to close right after it took the lock and wrote its record,
# before anything else of its start: a preloaded library stops it there
# (SIGSTOP), -U3stop asks it (SIGTERM) or Ctrl+C does (SIGINT, at its
# default as in a terminal), and once the request is pending the copy goes
# on. It must close by the request's handler, not by the signal's default
# (status 143 or 130), and write its own log from the start: an earlier
# run's log in the run folder does not stay as if it were this run's, and
# the leftover of an interrupted save, planted before the start, is removed
# and named in it. Each way twice: the second start finds the first one's
# lock file.
pending() {  # signal number: bit (number - 1) of either pending mask
  local mask
  for mask in $(sed -n 's/^\(SigPnd\|ShdPnd\):[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null); do
    ((0x$mask & 1 << ($1 - 1))) && return 0
  done
  return 1
}
asked_or_refused() { pending 15 || ! kill -0 $stopper 2>/dev/null; }
interrupted() { pending 2; }
stopped_there() { [ "$(state_of $pid)" = T ]; }
[ -f "${QMX_HOLD_AFTER_LOCK_RECORD:-}" ] || fail "QMX_HOLD_AFTER_LOCK_RECORD does not name the library that holds a copy"
round=0
for how in -U3stop -U3stop Ctrl+C Ctrl+C; do
  round=$((round + 1))
  label="a copy asked to close by $how right after it took the lock (round $round)"
  printf '\tan earlier run\r\n' >"$log"
  leftover=$(tmpname Qmxdemo.hst "0000c0d$round")
  printf 'half a save' >"$work/user/3.51/$leftover"
  env --default-signal=INT LD_PRELOAD="$QMX_HOLD_AFTER_LOCK_RECORD" "$QMXDEMO" 2>"$work/first.err" &
  pid=$!
  wait_until 60 "$label: the copy stopping after it wrote its lock record" stopped_there
  if [ "$how" = -U3stop ]; then
    "$QMXDEMO" -U3stop 2>"$work/stop.err" &
    stopper=$!
    wait_until 60 "$label: -U3stop asking the copy to close" asked_or_refused
  else
    kill -INT $pid
    wait_until 60 "$label: SIGINT pending on the copy" interrupted
  fi
  kill -CONT $pid
  if [ "$how" = -U3stop ]; then
    wait $stopper
    rc=$?
    stopper=
    silent_success "$label" $rc
  fi
  wait $pid
  rc=$?
  pid=
  [ $rc -eq 0 ] || fail "$label: the copy exited with $rc"
  grep -q "an earlier run" "$log" && fail "$label: the run folder's log is an earlier run's"
  head -n1 "$log" | grep -q $'^\tApplication: Qmxdemo version 3.51\r$' || fail "$label: the log does not start with its header"
  tail -n1 "$log" | grep -q $'\tCkezDX8frameworkApp::ExitInstance(): Closed before the first frame.\r$' ||
    fail "$label: the log does not end saying that the copy closed before its first frame"
  [ -e "$work/user/3.51/$leftover" ] && fail "$label: the leftover of an interrupted save stayed"
  grep -qF "CkezDX8frameworkApp::InitInstance(): Removed '$leftover', left over from a save that was interrupted." "$log" ||
    fail "$label: the log does not name the leftover the start removed"
done

# 9. A copy that cannot open its display ends before its first frame too.
printf '\tan earlier run\r\n' >"$log"
SDL_VIDEODRIVER=none-such timeout 60 "$QMXDEMO" 2>"$work/first.err"
rc=$?
[ $rc -eq 255 ] || fail "a copy without a display exited with $rc"
grep -q "an earlier run" "$log" && fail "a copy without a display left an earlier run's log"
tail -n1 "$log" | grep -q $'\tCkezDX8frameworkApp::InitInstance(): Error: Could not open the display: .*\r$' ||
  fail "the log of a copy without a display does not end saying why"

# 10. A log file that stops taking lines: files may grow to 600 bytes only
# (as on a disk that is all but full; with SIGXFSZ ignored, a write past
# that fails), so the log stops in its header, and the settings file and
# the record cannot be saved. Stderr (read through a pipe, which no size
# limits) says once that the log file cannot be written, naming it and
# why, and takes the rest of the log: every save that failed is named there
# whole, the record's at the end, after the engine's last line, too, as the
# player is told.
unset U3_APP_DATA_PATH
folder="$work/xdg/Quarnel/Qmxdemo/3.51"
mkfifo "$work/limited.fifo"
cat "$work/limited.fifo" >"$work/limited.err" &
reader=$!
env --ignore-signal=XFSZ XDG_DATA_HOME="$work/xdg" prlimit --fsize=600 "$QMXDEMO" 2>"$work/limited.fifo" >/dev/null &
pid=$!
wait_for_line "$work/limited.err" "Entering game loop." 60 || fail "a copy whose log cannot be written never entered the game loop"
kill -TERM $pid
wait $pid
rc=$?
pid=
wait $reader
[ $rc -eq 0 ] || fail "a copy whose log cannot be written exited with $rc"
said="qmxdemo: cannot write the log file $folder/Qmxdemo.log any more (File too large); the rest of the log goes to stderr."
[ "$(grep -cxF "$said" "$work/limited.err")" = 1 ] || fail "stderr does not say once that the log file cannot be written"
[ "$(stat -c %s "$folder/Qmxdemo.log")" -le 600 ] || fail "the log file grew past the limit"
done_at=$(grep -n $'\tKez::~Kez(): Done. Clean exit.$' "$work/limited.err" | cut -d: -f1)
[ -n "$done_at" ] || fail "the rest of the log is not on stderr"
for file in Qmxdemo.cfg Qmxdemo.hst; do
  grep -qF "(): Could not save '$folder/$file' (File too large); what it held before is kept." "$work/limited.err" ||
    fail "no failed save of $file is named on stderr"
done
tail -n +"$done_at" "$work/limited.err" | grep -qF "Configuration::save(): Could not save '$folder/Qmxdemo.hst'" ||
  fail "the record's failed save at the end is not named after the engine's last line"
whole="^(\+[0-9]+)?"$'\t'"[A-Za-z:]+\(\): Could not save '[^']+' \(File too large\); what it held before is kept\.$"
grep -F "Could not save" "$work/limited.err" | grep -vE "$whole" && fail "a failed save is not named whole"
grep -qxF "the log names every save that failed." "$work/limited.err" || fail "the player is not told of the failed saves"
echo "user_folder: all checks passed"
