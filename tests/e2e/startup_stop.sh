#!/usr/bin/env bash
# Starts the real program offscreen, checks its log, the single-instance guard
# and "-U3stop". Needs QMXDEMO (the binary) and QMX_DATA_DIR (the generated data).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
fail() { echo "FAIL: $*"; [ -n "${work:-}" ] && { echo "--- log:"; cat "$work/run1/Qmxdemo.log" 2>/dev/null; }; exit 1; }

work=$(mktemp -d)
trap 'kill $pid1 $pid3 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/run1" "$work/run2" "$work/user1" "$work/user2"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The video drivers that SDL loads and unloads leak in ways the leak checker cannot
# even name; leaks of our own code are caught by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

copy_data "$work/run1"
copy_data "$work/run2"

cd "$work/run1"
U3_APP_DATA_PATH="$work/user1" "$QMXDEMO" &
pid1=$!
wait_for_line "$work/run1/Qmxdemo.log" "Entering game loop." 60 || fail "first copy never entered the game loop"
kill -0 $pid1 2>/dev/null || fail "first copy is not running"

log="$work/run1/Qmxdemo.log"
head -n1 "$log" | grep -q $'^\tApplication: Qmxdemo version 3.51\r$' || fail "first header line: $(head -n1 "$log")"
grep -q $'\tPatch level: A\r$' "$log" || fail "no patch level line"
bad=$(grep -v -E $'^(\\+[0-9]+)?\t.*\r$' "$log" | head -n1)
[ -z "$bad" ] || fail "line not in the +ms<TAB>text form: $bad"
[ "$(grep -c 'Entering game loop.' "$log")" -eq 1 ] || fail "\"Entering game loop.\" is not there exactly once"

# A second copy with the same user data folder ends at once with status 0.
mkdir -p "$work/second" && cd "$work/second"
U3_APP_DATA_PATH="$work/user1" timeout 20 "$QMXDEMO"
rc=$?
[ $rc -eq 0 ] || fail "second copy exited with $rc"
[ ! -e "$work/second/Qmxdemo.log" ] || fail "second copy started up (it wrote a log)"

# Another user data folder runs beside the first.
cd "$work/run2"
U3_APP_DATA_PATH="$work/user2" "$QMXDEMO" &
pid3=$!
wait_for_line "$work/run2/Qmxdemo.log" "Entering game loop." 60 || fail "copy with another user folder did not start"
kill -0 $pid1 2>/dev/null || fail "first copy died when the third started"

# -U3stop closes the running copy of that folder, which exits cleanly.
cd "$work/run1"
U3_APP_DATA_PATH="$work/user1" stop_copy_cleanly "first copy" $pid1 "$log"

U3_APP_DATA_PATH="$work/user2" stop_copy_cleanly "the other copy" $pid3 "$work/run2/Qmxdemo.log"
echo "startup_stop: all checks passed"
