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
export U3_APP_DATA_PATH="$work/user"
write_profile "$work/user/3.51" Zed
cfg="$work/user/3.51/Qmxdemo.cfg"

# English chosen at (0, 150); the logo and the story skipped by clicks;
# "Options..." at (0, -150), Sound at (0, -50); the audio quality's left arrow
# 104 units left of its centre (64, 100).
{
  script_language
  script_opening
  script_click 0 -150 4
  script_click 0 -50 4
  script_click -40 100 4
  printf 'key ESCAPE\nframes 4\n'
} >"$work/script.txt"
play_script "the Sound page" "$work/script.txt" 240
frequency=$(tr -d '\r' <"$cfg" | awk '/^\[/ { on = ($0 == "[KezAudio]"); next } on && /^frequency=/')
[ "$frequency" = "frequency=11025" ] || fail "after leaving the Sound page the settings file holds '$frequency'"
stop_program "the Sound page"
echo "PASS"
