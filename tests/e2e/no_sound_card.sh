#!/usr/bin/env bash
# The program as run.sh starts it on a desktop: the real audio drivers are
# tried (no dummy driver). On a machine without a sound card, as the test
# machines are, that is a quiet muted run: nothing on stderr (the sound
# library prints nothing of its own), and the log says it runs without sound.
# Where a card exists the run is just as quiet. Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$work/err" 2>/dev/null; echo "--- log:"; cat "$work/run/Qmxdemo.log" 2>/dev/null; exit 1; }
unset SDL_AUDIODRIVER
export SDL_VIDEODRIVER=offscreen U3_APP_DATA_PATH="$work/user"
# The sound server's client library keeps files of its own in the home
# folder's settings: a scratch home keeps the user's untouched.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
mkdir -p "$work/run"
copy_data "$work/run"
cd "$work/run"
"$QMXDEMO" 2>"$work/err" &
pid=$!
wait_for_line Qmxdemo.log "Entering game loop." 60 || fail "never entered the game loop"
stop_copy_cleanly run $pid Qmxdemo.log
pid=
[ ! -s "$work/err" ] || fail "stderr is not empty"
if grep -q "Continuing without sound." Qmxdemo.log; then
  grep -q "Attempting to initialize device 0 (mute)..." Qmxdemo.log || fail "no muted device after the failed one"
fi
echo "no_sound_card: all checks passed"
