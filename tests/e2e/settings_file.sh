#!/usr/bin/env bash
# The settings file of the real program: the first run writes every key of the
# engine and of its devices with its default, a second run leaves it
# byte-identical, a hand-edited value is honoured and kept, a file of junk still
# starts, a window size no display takes falls back; and the log shows the
# start-up and shut-down in order. Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat "$work/run/Qmxdemo.log" 2>/dev/null; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export U3_APP_DATA_PATH="$work/user"
mkdir -p "$work/run" "$work/user"
copy_data "$work/run"
cd "$work/run"
cfg="$work/user/3.51/Qmxdemo.cfg"
log="$work/run/Qmxdemo.log"


run_once "$log"
[ -f "$cfg" ] || fail "no settings file at $cfg"
for line in '[Kez]' \
  'warning=Do NOT modify this file unless you are explicitly instructed to do so!' \
  'debugLevel=0' 'debugCode=1' 'frameRate=0.01500000' 'maxFrameDuration=0.50000000' \
  'bEmulateLocalhost=Yes'; do
  grep -qxF "$line"$'\r' "$cfg" || fail "settings file lacks the line '$line'"
done
grep -qE $'^defaultLanguage=-?[0-9]+\r$' "$cfg" || fail "settings file lacks defaultLanguage"

# Each device's section holds every key, in reading order, with its default.
section_of() {  # name: the section's lines after its header, without line ends
  awk -v want="[$1]" '{ sub(/\r$/, "") } /^\[/ { on = ($0 == want); next } on' "$cfg"
}
expect_section() {  # name, then its lines in order
  local name=$1
  shift
  local want
  want=$(printf '%s\n' "$@")
  [ "$(section_of "$name")" = "$want" ] || fail "section [$name] is not as expected: $(section_of "$name")"
}
expect_section KezGraphics fovWidth=800 fovHeight=600 screenWidth=800 screenHeight=600 bpp=32 textureBPP=32 \
  texelAlignment.x=0.50000000 texelAlignment.y=-0.50000000 texelAlignment.z=0.00000000 \
  bFullScreen=Yes bBackfaceClip=No bAlphaBlend=Yes bAlphaTest=Yes bBilinearFilter=Yes \
  bUseReferenceDevice=No bUseHardwareTL=Yes bUseVSync=No bDither=No bEnableFontCache=Yes \
  bBrokenAlphaOp=No bTFACTORSupport=No bSimulate256x256TextureHW=Yes backBufferCount=1 preferredDeviceType=0
expect_section KezInput bTrackKeyboard=Yes bTrackMouse=Yes bTrackJoystick=Yes joystickDeadZone=0.20000000
expect_section KezAudio bMute=No frequency=44100 channels=32

# The log: start-up in order, the machine report, shut-down in order, clean end.
expect_in_order() {
  local at=0 n
  for text in "$@"; do
    n=$(grep -nF -- "$text" "$log" | head -n1 | cut -d: -f1)
    [ -n "$n" ] || fail "log lacks '$text'"
    [ "$n" -gt "$at" ] || fail "'$text' is out of order"
    at=$n
  done
}
expect_in_order "Kez::Kez(): Version: KezDX8 build" \
  "Kez::dumpSystemInfo(): Operating system version : " "Kez::dumpSystemInfo(): Memory information:" \
  "Kez::dumpSystemInfo(): Process tree:" "KezProcessEntry::dump(): |_ " \
  "ErrorManager::ErrorManager(): Started." "TimeKeeper::TimeKeeper(): Started." \
  "FileManager::FileManager(): Started." "ResourceManager::ResourceManager(): Started." \
  "Kez::Kez(): Started." "CkezDX8frameworkApp::OnIdle(): Entering game loop." \
  "Kez::~Kez(): Initiating shutdown..." \
  "Kez::~Kez(): 1..." "Kez::~Kez(): 2..." "Kez::~Kez(): 3..." "Kez::~Kez(): 4..." "Kez::~Kez(): 5..." \
  "Kez::~Kez(): 6..." "Kez::~Kez(): 7..." "Kez::~Kez(): 8..." "Kez::~Kez(): 9..." "Kez::~Kez(): 10..." \
  "Kez::~Kez(): Done. Clean exit."
tail -n1 "$log" | grep -q "Kez::~Kez(): Done. Clean exit." || fail "the log does not end with the clean exit"

cp "$cfg" "$work/first.cfg"
run_once "$log"
cmp -s "$cfg" "$work/first.cfg" || fail "the second run changed the settings file"

# A value edited by hand is honoured and kept.
sed -i 's/^frameRate=.*$/frameRate=0.02\r/' "$cfg"
run_once "$log"
grep -qxF $'frameRate=0.02000000\r' "$cfg" || fail "the edited frame period was not kept"

# A settings file of junk still starts, with a log line, and the defaults come back.
head -c 4000 /dev/urandom > "$cfg"
printf '\n[Kez]\nframeRate=-1\n' >> "$cfg"
run_once "$log"
grep -q "Kez::Kez(): Setting Kez.frameRate: '-1' is outside" "$log" || fail "no log line for the bad frame period"
grep -qE $'^frameRate=0.01500000\r?$' "$cfg" || fail "the bad frame period was not replaced by the default"

# A window size no display takes falls back to the default, with a log line.
sed -i 's/^screenWidth=.*$/screenWidth=0\r/' "$cfg"
run_once "$log"
grep -q "KezGraphics::KezGraphics(): Setting KezGraphics.screenWidth: 0 is outside" "$log" ||
  fail "no log line for the bad window width"
grep -qxF $'screenWidth=800\r' "$cfg" || fail "the bad window width was not replaced by the default"
echo "settings_file: all checks passed"
