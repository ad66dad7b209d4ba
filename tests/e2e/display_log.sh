#!/usr/bin/env bash
# Starts the real program offscreen and checks that its log holds the display
# mode it chose, the 3D device it made and the capability reports, then stops
# it with "-U3stop". Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
work=$(mktemp -d)
fail() { echo "FAIL: $*"; echo "--- log:"; cat "$work/run/Qmxdemo.log" 2>/dev/null; exit 1; }
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/user"
copy_data "$work/run"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
cd "$work/run"
U3_APP_DATA_PATH="$work/user" "$QMXDEMO" &
pid=$!
log="$work/run/Qmxdemo.log"
wait_for_line "$log" "Entering game loop." 60 || fail "never entered the game loop"

for line in "KezGraphics::KezGraphics(): Available video modes: " \
            "KezGraphics::allocateDXobjects(): Desired display mode is 800x600x32." \
            "KezGraphics::allocateDXobjects(): Display mode has been set to 800x600x32." \
            "KezGraphics::allocateDXobjects(): Trying to create 3D device: IID_IDirect3D" \
            "KezGraphics::dumpCaps(): DirectDraw caps:" \
            "KezGraphics::dump3DDeviceCaps(): Direct3DDevice caps:" \
            "Surface::dumpCaps(): ddpfPixelFormat: D3DX_SF_X8R8G8B8" \
            "KezGraphics::setGlobalRenderState(): Device validation: PASSED" \
            "KezGraphics::getMemoryStats(): Memory remaining: " \
            "KezGraphics::KezGraphics(): Started."; do
  grep -qF "$line" "$log" || fail "log lacks: $line"
done
# Report lines carry no method name: a tab, the label, the values.
grep -qP '^(\+[0-9]+)?\t\tdwMaxTextureWidth: [1-9][0-9]*\r$' "$log" || fail "no maximum texture width from the GL driver"

U3_APP_DATA_PATH="$work/user" stop_copy_cleanly run $pid "$log"
pid=
echo "display_log: all checks passed"
