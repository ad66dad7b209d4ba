#!/usr/bin/env bash
# The error report in the real program, driven by an input script against the
# web stand-in. A first run makes the user folder; then the record is given the
# network set-up, and a crash log and a crash screenshot are put in the folder.
# The next start shows the error report first; Next posts "gameName",
# "gameVersion", "crashLog" and "crashScreenshot" (file names without
# folders, the files' bytes) to "/qmx/crashreport.php" and shows the answer;
# after Finish the crash files are gone and the start after that shows no
# report. A run against a stand-in answering 500 shows the failure lines;
# Next stays disabled (a second press posts nothing) and Cancel keeps the
# crash log, which the next start offers again; a program closed (-U3stop)
# on that report keeps it too; Cancel before Next deletes it for good.
# Needs QMXDEMO, QMX_WEB_STANDIN and QMX_DATA_DIR.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
web_workspace

# ---- seeding ----
seeding_run $'Thank you.\r\nSee you on the tables.'
python3 - "$user" <<'PY' || fail "could not seed the user folder"
import sys
user = sys.argv[1]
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

python3 - "$work/answer" "$user" "$lib" <<'PY' || fail "the report is not as expected"
import sys
folder, user = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from upload_form import form, requests
requests = requests(folder)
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
[ -e "$user/crash.Qmxdemo.log" ] || fail "the crash log is gone after a report that failed"
grep -q "The error report could not be sent; the crash files stay for the next start." "$log" ||
  fail "the log does not say the crash files stay"

# ---- the next start offers it again; closing the program on it keeps it ----
printf 'wait 120 bTFACTORSupport:\nframes 10\n' >"$work/closing.txt"
run_script "closed on the report" "$work/closing.txt"
expect_lines "closed on the report" "An error report has been found on your computer."
[ -e "$user/crash.Qmxdemo.log" ] || fail "the crash log is gone after the program was closed on the report"

# ---- Cancel before Next deletes it; the next start shows no report ----
{ cat "$work/closing.txt"; script_click -300 -250 10; } >"$work/cancel.txt"
run_script "cancelled report" "$work/cancel.txt"
[ -e "$user/crash.Qmxdemo.log" ] && fail "the crash log is still there after Cancel"
run_once "$log" "start after Cancel"
grep -q "An error report has been found" "$log" && fail "the error report came again after Cancel"

echo "error_report: all checks passed"
