#!/usr/bin/env bash
# The network wizard in the real program, driven by an input script against the
# web stand-in, from a user folder whose settings file only names the language
# (the first-run language question has tests of its own) and a profiles file
# with one player:
#   main menu, "Save the World", "In-house multiplayer", Next (the wizard opens
#   while the network is not set up); the first Next posts once to
#   "/qmx/nettest.php"; the speed test ends with its verdict; when it passes, the
#   configuration page, a click on the map and "Finish". After the program is
#   stopped, Qmxdemo.hst holds the wizard's outcome: at 799 the network-configured
#   flag, at 800-815 the master-server address (family 2, port in network order,
#   address, eight zeros), at 836-847 the location.
# Two runs: the stand-in answering "127.0.0.1:27900", then answering 404 (the
# failure lines, and the address cleared). The speed test measures this machine
# in real time, so either verdict is accepted and the record is checked against
# the one that was shown; its threshold is tested with driven frame times in the
# unit tests. Needs QMXDEMO, QMX_WEB_STANDIN and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_scratch
fail() {
  echo "FAIL: $*"
  tail -n 40 "$work"/*/run/Qmxdemo.log 2>/dev/null
  exit 1
}
# The stand-in is on loopback: never through a proxy.
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
unset http_proxy HTTP_PROXY

# Runs the wizard once in $work/NAME; `outcome` is the log line that ends the
# connection test. Leaves the log in $work/NAME/run and the record in $work/NAME/user.
run_wizard() {  # name, outcome
  local name=$1 outcome=$2 log="$work/$1/run/Qmxdemo.log"
  mkdir -p "$work/$name/run" "$work/$name/user/3.51"
  copy_data "$work/$name/run"
  printf '[Kez]\r\ndefaultLanguage=0\r\n' >"$work/$name/user/3.51/Qmxdemo.cfg"
  # A player already: the main menu asks for no name.
  write_profile "$work/$name/user/3.51" Wizard
  # Next and Finish stand at (300, -250) on every page; the map's point
  # (128, 64) is longitude pi/2, latitude pi/4.
  {
    script_opening 20
    cat <<EOF
# Main menu: Save the World; the game-type menu: In-house multiplayer and
# Next, which opens the wizard while the network is not set up.
type S
frames 10
pointer -200 0
frames 2
click
frames 4
type N
frames 10
pointer 300 -250
frames 2
click
wait 60 > $outcome
frames 2
key F9
frames 2
click
wait 60 > Average frames per second:
frames 2
click
frames 4
click
frames 4
pointer 128 64
frames 2
click
frames 3
key F9
pointer 300 -250
frames 2
click
frames 4
EOF
  } >"$work/$name/script.txt"
  (cd "$work/$name/run" && U3_APP_DATA_PATH="$work/$name/user" QMXDEMO_WEB_SERVER="127.0.0.1:$port" \
    QMXDEMO_INPUT_SCRIPT="$work/$name/script.txt" exec "$QMXDEMO") &
  local pid=$!
  pids+=($pid)
  wait_for_line "$log" "Input script finished." 300 || fail "$name: the script did not finish"
  U3_APP_DATA_PATH="$work/$name/user" stop_copy_cleanly "$name" $pid "$log" "$work/$name/run"
}

# One POST to the test's path, the form's two fields.
expect_one_request() {  # name
  shopt -s nullglob
  local requests=("$work/$1/"request-*.bin)
  [ ${#requests[@]} -eq 1 ] || fail "$1: ${#requests[@]} requests instead of 1"
  head -n 1 "${requests[0]}" | grep -q "^POST /qmx/nettest.php HTTP/1.1" || fail "$1: not a POST to /qmx/nettest.php"
  grep -aq 'name="gameVersion"' "${requests[0]}" || fail "$1: no gameVersion field"
}

# The record after the run: the flag as the speed test allowed, the address,
# and the location the map click chose (or none when the wizard stopped at the
# speed test).
expect_record() {  # name, address hex
  local name=$1 address=$2 passed=0
  grep -q "MessageViewer::addMessage(): > Success." "$work/$name/run/Qmxdemo.log" && passed=1
  echo "$name: speed test passed: $passed"
  python3 - "$work/$name/user/3.51/Qmxdemo.hst" "$address" "$passed" <<'EOF' || fail "$name: the record is not as expected"
import math, struct, sys
record = open(sys.argv[1], "rb").read()
address, passed = sys.argv[2], sys.argv[3] == "1"
ok = True
def check(what, got, want):
    global ok
    if got != want:
        print(f"{what}: {got!r}, expected {want!r}")
        ok = False
check("size", len(record), 932)
check("network-configured flag", record[799], 1 if passed else 0)
check("master-server address", record[800:816].hex(), address)
x, y, z = struct.unpack_from("<fff", record, 836)
q = math.cos(math.pi / 4)
want = (q, q, 0.0) if passed else (0.0, 0.0, -1.0)
if max(abs(a - b) for a, b in zip((x, y, z), want)) > 1e-4:
    print(f"location: {(x, y, z)}, expected {want}")
    ok = False
sys.exit(0 if ok else 1)
EOF
}

start_web answer --body "127.0.0.1:27900"
run_wizard answer "Done."
expect_one_request answer
expect_status "$work/answer/run/Qmxdemo.log" "Starting..." "Connection test was successful." "Done." "Average frames per second:"
# Family 2, port 27900 in network order, 127.0.0.1, eight zeros.
expect_record answer 02006cfc7f0000010000000000000000

start_web notfound --status 404 --body "No test here"
run_wizard notfound "You can continue"
expect_one_request notfound
expect_status "$work/notfound/run/Qmxdemo.log" "Starting..." "Failed with status code: 404" \
  "Please check your internet connection and try again." \
  "You can continue, but some network features will be unavailable." "Average frames per second:"
expect_record notfound 00000000000000000000000000000000

echo "net_wizard: all checks passed"
