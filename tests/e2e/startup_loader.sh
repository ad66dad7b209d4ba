#!/usr/bin/env bash
# Starts the real program offscreen in debug mode with a language chosen and
# checks the start-up in its log: the class list in id order, the loading
# screen, every stream, sound and picture of the data loaded (the copies of
# the boss's clothes twice), the start-up completed, and a clean exit on
# "-U3stop"; then the same with a configuration record that holds a frame
# rate of 0 and screen mode 9. Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_scratch
fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && { echo "--- log:"; tail -n 40 "$log" 2>/dev/null; }; exit 1; }
qmxpack="$QMX_BINARY_DIR/tools/qmxpack/qmxpack"

# run NAME: starts a copy in $work/NAME with the settings file and the
# configuration record placed there, waits for the end of the start-up and
# stops it; $log is its log.
run() {
  local dir="$work/$1"
  mkdir -p "$dir/run" "$dir/user/3.51"
  copy_data "$dir/run"
  printf '[Kez]\r\ndebugCode=48213\r\ndefaultLanguage=0\r\n' >"$dir/user/3.51/Qmxdemo.cfg"
  [ -n "${2:-}" ] && cp "$2" "$dir/user/3.51/Qmxdemo.hst"
  log="$dir/run/Qmxdemo.log"
  cd "$dir/run"
  U3_APP_DATA_PATH="$dir/user" "$QMXDEMO" &
  pid=$!
  wait_for_line "$log" "Global initialization complete at t=" 120 || fail "$1: the start-up did not complete"
  U3_APP_DATA_PATH="$dir/user" stop_copy_cleanly "$1" $pid "$log"
  pid=
  grep -q $'\tKez::~Kez(): Done. Clean exit.\r$' "$log" || fail "$1: no clean exit"
}

# check: the log $log holds the whole start-up.
check() {
  # The class list: "N: name" for N = 0, 1, 2, ... with the names in byte order.
  grep -a -o $'\tConsole::print(): > [0-9]*: [^\r]*' "$log" | sed 's/^.*> //' >"$work/classes"
  [ "$(wc -l <"$work/classes")" -eq 363 ] || fail "$(wc -l <"$work/classes") classes listed, not 363"
  awk -F': ' '$1 != NR - 1 { print "line " NR ": " $0; exit 1 }' "$work/classes" || fail "class ids not in order"
  cut -d' ' -f2 "$work/classes" | LC_ALL=C sort -c || fail "class names not in byte order"

  grep -q $'\tLoader::Loader(): Loading resources...\r$' "$log" || fail "no loading screen"
  [ "$(grep -c "Creating stream for '" "$log")" -eq 8 ] || fail "$(grep -c "Creating stream for" "$log") streams, not 8"
  [ "$(grep -c "Loading sound file '" "$log")" -eq 90 ] || fail "$(grep -c "Loading sound file" "$log") sounds, not 90"
  # Every picture of the archive once; the boss's clothes have a second copy.
  "$qmxpack" list "$QMX_DATA_DIR/Qmxdemo.dat" | cut -f1 | grep -E '\.(tga|jpg)$' >"$work/pictures"
  [ "$(wc -l <"$work/pictures")" -gt 100 ] || fail "the archive lists too few pictures"
  python3 - "$work/pictures" "$log" <<'PY' || fail "pictures not loaded as expected"
import sys
pictures = open(sys.argv[1]).read().split("\n")[:-1]
lines = open(sys.argv[2], encoding="latin-1").read().split("\n")
wrong = []
for picture in pictures:
    want = 2 if picture.startswith("gfx/bossclothes_") and picture != "gfx/bossclothes_naked.tga" else 1
    got = sum(1 for l in lines if f"Loading texture '{picture}'..." in l)
    if got != want:
        wrong.append(f"{picture} loaded {got} times, not {want}")
if wrong:
    print("\n".join(wrong[:10]))
sys.exit(1 if wrong else 0)
PY
  # The start-up completes after the last resource.
  last=$(grep -n "Loading texture 'gfx/grandopening.tga'" "$log" | cut -d: -f1)
  done=$(grep -n "Global::initPostLoader(): Global initialization complete at t=[0-9]*\.[0-9][0-9][0-9] sec." "$log" | cut -d: -f1)
  [ -n "$last" ] && [ -n "$done" ] && [ "$done" -gt "$last" ] || fail "start-up not completed after the last resource"
}

run plain
check
[ -s "$work/plain/user/3.51/Qmxdemo.hst" ] || fail "no configuration record written at exit"

# A configuration record whose frame rate is 0 and whose screen mode is 9.
python3 - "$work/plain/user/3.51/Qmxdemo.hst" "$work/hostile.hst" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<i', data, 732, 9)  # screenResolution
struct.pack_into('<i', data, 736, 0)  # maxFps
open(sys.argv[2], 'wb').write(data)
PY
run hostile "$work/hostile.hst"
check
echo "startup_loader: all checks passed"
