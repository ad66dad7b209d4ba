#!/usr/bin/env bash
# The error report in the real program, driven by an input script against the
# web stand-in. A first run makes the user folder; then the record is given the
# network set-up, and a crash log and a crash screenshot are put in the folder.
# The next start shows the error report first; Next posts "gameName",
# "gameVersion", "crashLog" and "crashScreenshot" (file names without
# folders, the files' bytes) to "/qmx/crashreport.php" and shows the answer;
# after Finish the crash files are gone and the start after that shows no
# report. A last run against a stand-in answering 500 shows the failure lines;
# Next stays disabled (a second press posts nothing) and Cancel still deletes
# the crash log. Needs QMXDEMO, QMX_WEB_STANDIN and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
work=$(mktemp -d)
pids=()
pid=
trap 'for p in "${pids[@]}" $pid; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  tail -n 60 "$work/run/Qmxdemo.log" 2>/dev/null
  exit 1
}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
unset http_proxy HTTP_PROXY
export U3_APP_DATA_PATH="$work/user"
user="$work/user/3.51"
log="$work/run/Qmxdemo.log"
mkdir -p "$work/run" "$user"
copy_data "$work/run"
printf '[Kez]\r\ndefaultLanguage=0\r\n' >"$user/Qmxdemo.cfg"
cd "$work/run"

# Starts the web stand-in with the given answer; sets `port`.
start_web() {  # name, stand-in options...
  local name=$1
  shift
  mkdir -p "$work/$name"
  "$QMX_WEB_STANDIN" "$@" --requests "$work/$name" >"$work/$name.out" &
  pids+=($!)
  wait_for_line "$work/$name.out" "^port " 20 || fail "$name: the web stand-in reported no port"
  port=$(sed -n 's/^port //p' "$work/$name.out")
}

# Plays the script in a run of the program until it finished, then stops it.
run_script() {  # label, script file
  rm -f "$log"
  QMXDEMO_WEB_SERVER="127.0.0.1:$port" QMXDEMO_INPUT_SCRIPT="$2" "$QMXDEMO" &
  pid=$!
  wait_for_line "$log" "Input script finished." 300 || fail "$1: the script did not finish"
  timeout 20 "$QMXDEMO" -U3stop || fail "$1: -U3stop did not exit 0"
  wait $pid
  local rc=$?
  pid=
  [ $rc -eq 0 ] || fail "$1: the program exited with $rc"
  grep -q "Done. Clean exit." "$log" || fail "$1: no clean exit in the log"
}

# The page lines in this order in the log (each after the one before), each once.
expect_lines() {  # label, line...
  local label=$1
  shift
  python3 - "$log" "$@" <<'PY' || fail "$label: the page lines are not as expected"
import sys
log = open(sys.argv[1], encoding="latin-1").read().replace("\r\n", "\n")
at = 0
for line in sys.argv[2:]:
    text = "MessageViewer::addMessage(): > " + line + "\n"
    found = log.find(text, at)
    if found < 0:
        sys.exit(f"missing, or out of order: {line!r}")
    at = found + len(text)
PY
}

# ---- seeding ----
start_web answer --body $'Thank you.\r\nSee you on the tables.'
run_once "$log" "seeding run"
python3 - "$user" <<'PY' || fail "could not seed the user folder"
import sys
user = sys.argv[1]
hst = bytearray(open(user + "/Qmxdemo.hst", "rb").read())
hst[799] = 1                                  # the network is set up
open(user + "/Qmxdemo.hst", "wb").write(hst)
open(user + "/crash.Qmxdemo.log", "wb").write(b"the log of a crashed run\n" * 4)
open(user + "/crash.Qmxdemo.jpg", "wb").write(bytes(range(256)) * 3)
PY

# ---- the report, after the self-test; Next and Finish stand at (300, -250) ----
cat >"$work/script.txt" <<'EOF2'
wait 120 bTFACTORSupport:
frames 10
key F9
pointer 300 -250
frames 2
click
wait 60 > Done
frames 2
key F9
frames 2
click
frames 10
EOF2
run_script "report" "$work/script.txt"
expect_lines "error report" "An error report has been found on your computer." "Uploading error data (868 bytes)." \
  "Please wait..." "Connected." "Thank you." "See you on the tables." "Done"
for f in crash.Qmxdemo.log crash.Qmxdemo.jpg; do
  [ -e "$user/$f" ] && fail "$f is still there"
done

python3 - "$work/answer" "$user" <<'PY' || fail "the report is not as expected"
import glob, sys
folder, user = sys.argv[1], sys.argv[2]
def form(path):
    raw = open(path, "rb").read()
    head, body = raw.split(b"\r\n\r\n", 1)
    boundary = b"\r\n-----------------------------7d33992b80330"
    assert body.endswith(boundary + b"--\r\n"), "closing line"
    parts = []
    for chunk in body[:-len(boundary) - 4].split(boundary)[1:]:
        header, content = chunk.split(b"\r\n\r\n", 1)
        name = header.split(b'name="', 1)[1].split(b'"', 1)[0].decode()
        file = header.split(b'filename="', 1)[1].split(b'"', 1)[0].decode() if b"filename=" in header else None
        parts.append((name, file, content))
    return head.split(b"\r\n", 1)[0].decode(), parts
requests = sorted(glob.glob(folder + "/request-*.bin"), key=lambda p: int(p.rsplit("-", 1)[1][:-4]))
assert len(requests) == 1, f"{len(requests)} requests instead of 1"

line, parts = form(requests[0])
assert line == "POST /qmx/crashreport.php HTTP/1.1", line
assert [(n, f) for n, f, _ in parts] == [("gameName", None), ("gameVersion", None), ("crashLog", "crash.Qmxdemo.log"),
                                         ("crashScreenshot", "crash.Qmxdemo.jpg")], parts
assert parts[0][2] == b"Qmxdemo" and parts[1][2] == b"3.51"
assert parts[2][2] == b"the log of a crashed run\n" * 4 and parts[3][2] == bytes(range(256)) * 3
PY

# ---- the next start shows no error report ----
run_once "$log" "start after the report"
grep -q "An error report has been found" "$log" && fail "the error report came again"

# ---- a report that fails ----
start_web failing --status 500 --body "No reports today"
printf 'another crash\n' >"$user/crash.Qmxdemo.log"
cat >"$work/failing.txt" <<'EOF2'
wait 120 bTFACTORSupport:
frames 10
pointer 300 -250
frames 2
click
wait 60 > Failed.
frames 2
key F9
frames 2
click
frames 10
pointer -300 -250
frames 2
click
frames 10
EOF2
run_script "failing report" "$work/failing.txt"
expect_lines "failing report" "Uploading error data (14 bytes)." "Please wait..." "Failed with status code: 500" \
  "Please check your internet connection and try again." "Failed."
shopt -s nullglob
failing=("$work/failing/"request-*.bin)
[ ${#failing[@]} -eq 1 ] || fail "the failing report posted ${#failing[@]} times"
[ -e "$user/crash.Qmxdemo.log" ] && fail "the crash log is still there after Cancel"

echo "error_report: all checks passed"
