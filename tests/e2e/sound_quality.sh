#!/usr/bin/env bash
# The audio quality chosen on the Sound page reaches the settings file as soon
# as the page is left, not at the next start: the real program, driven by an
# input script from a fresh user folder with one player, goes through
# "Options..." to the Sound page, lowers the audio quality from High (the
# record's default, whose 22050 the start writes) to Low with the left arrow
# and leaves the page with Escape. While the program still runs, the settings
# file then holds frequency=11025. Needs QMXDEMO and
# QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace
write_profile "$work/user/3.51" Zed
cfg="$work/user/3.51/Qmxdemo.cfg"

# English chosen at (0, 150); the logo and the story skipped by clicks;
# "Options..." at (0, -150), Sound at (0, -50); the audio quality's left arrow
# 104 units left of its centre (64, 100).
cat >"$work/script.txt" <<'EOF'
wait 60 Loading resources...
wait 120 Device validation:
frames 10
pointer 0 150
frames 2
click
wait 120 bTFACTORSupport:
frames 20
click
frames 4
click
frames 30
pointer 0 -150
frames 2
click
frames 4
pointer 0 -50
frames 2
click
frames 4
pointer -40 100
frames 2
click
frames 4
key ESCAPE
frames 4
EOF
(cd "$work/run" && U3_APP_DATA_PATH="$work/user" QMXDEMO_INPUT_SCRIPT="$work/script.txt" exec "$QMXDEMO") &
pid=$!
wait_for_line "$log" "Input script finished." 240 || fail "the script did not finish"
frequency=$(tr -d '\r' <"$cfg" | awk '/^\[/ { on = ($0 == "[KezAudio]"); next } on && /^frequency=/')
[ "$frequency" = "frequency=11025" ] || fail "after leaving the Sound page the settings file holds '$frequency'"
(cd "$work/run" && U3_APP_DATA_PATH="$work/user" timeout 20 "$QMXDEMO" -U3stop) || fail "-U3stop did not exit 0"
wait $pid
rc=$?
pid=
[ $rc -eq 0 ] || fail "the program exited with $rc"
grep -q "Done. Clean exit." "$log" || fail "no clean exit in the log"
echo "PASS"
