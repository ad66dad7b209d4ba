#!/usr/bin/env bash
# The main menu's Website button ends the program, which then opens the
# address with xdg-open, given as its one argument. Two runs from the same
# English player's folder, each ending by that click, with exit status 0 and
# a clean shutdown in the log:
#   no xdg-open on the PATH: stderr and the log (after the shutdown) name the
#   address that could not be opened;
#   a stand-in xdg-open on the PATH: it gets the address, and nothing is said.
# Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace
english_player Pilot
address="http://127.0.0.1:8123/"

# The opening skipped, then a click on Website (300, -250).
{
  script_opening
  script_click 300 -250 200
} >"$work/website.txt"

mkdir -p "$work/no-opener" "$work/opener"
# The stand-in's PATH is the program's: it uses no other program.
cat >"$work/opener/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$work/opened"
SH
chmod +x "$work/opener/xdg-open"

for case in no-opener opener; do
  rm -f "$log" "$work/opened"
  # Only the case's own folder on the program's PATH.
  (cd "$work/run" && QMXDEMO_INPUT_SCRIPT="$work/website.txt" QMXDEMO_WEB_SERVER=127.0.0.1:8123 \
    exec timeout 120 env PATH="$work/$case" "$QMXDEMO" 2>"$work/stderr")
  rc=$?
  [ $rc -eq 124 ] && fail "$case: the click on Website did not end the program"
  [ $rc -eq 0 ] || fail "$case: the program exited with $rc"
  grep -q "Done. Clean exit." "$log" || fail "$case: no clean exit in the log"
  said="web page $address: xdg-open cannot be started (No such file or directory); open it by hand."
  if [ "$case" = no-opener ]; then
    grep -qxF "qmxdemo: cannot open the $said" "$work/stderr" ||
      fail "$case: stderr does not name the address: $(cat "$work/stderr")"
    # The log's last line, after the shutdown's, in the log's line form.
    last=$(tail -n 1 "$log")
    [[ "$last" =~ ^(\+[0-9]+)?$'\t'(.*)$'\r'$ ]] || fail "$case: the log's last line is not a log line: $last"
    [ "${BASH_REMATCH[2]}" = "CMainFrame::openWebPage(): Cannot open the $said" ] ||
      fail "$case: the log's last line does not name the address: $last"
  else
    wait_for_line "$work/opened" "$address" 20 || fail "$case: the stand-in xdg-open was not started"
    [ "$(cat "$work/opened")" = "1"$'\n'"$address" ] || fail "$case: xdg-open got: $(cat "$work/opened")"
    grep -q "web page" "$work/stderr" "$log" && fail "$case: a failure was reported"
  fi
done
echo "web_link_exit: all checks passed"
