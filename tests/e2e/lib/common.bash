# Shared by the end-to-end scripts (sourced, not a test of its own).

# The scripts' Python imports its helpers (upload_form.py, bmp.py) from this
# folder: no byte code left in the source tree.
export PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

# A scratch folder `work` for a script that runs the real program: the
# build's data in $work/run, the log's path there in `log`, offscreen video and
# dummy audio. Programs whose pids are in `pid` or `pids` are stopped and the
# folder removed when the script ends; `fail` prints its reason and the end of
# the log (`lines` lines) and ends the script with status 1.
e2e_workspace() {  # [lines of the log that fail shows]
  fail_lines=${1:-40}
  e2e_scratch
  mkdir -p "$work/run"
  copy_data "$work/run"
  log="$work/run/Qmxdemo.log"
}

fail() {
  echo "FAIL: $*"
  tail -n "${fail_lines:-40}" "$log" 2>/dev/null
  exit 1
}

# Only the scratch folder `work` of e2e_workspace (removed when the script
# ends, with the programs in `pid` and `pids` stopped), offscreen video and
# dummy audio; the script lays out its own folders in it.
e2e_scratch() {
  work=$(mktemp -d)
  pid=
  pids=()
  trap 'for p in "${pids[@]}" $pid; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
}

# A scratch folder `work` (removed when the script ends) for a script that
# runs one of the labs, `LAB` the lab's program, the build's data folder the
# current one; `fail` prints its reason and ends the script with status 1.
lab_workspace() {  # lab: enemylab or weaponlab
  LAB="$QMX_BINARY_DIR/tools/$1/$1"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  fail() { echo "FAIL: $*"; exit 1; }
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
  cd "$QMX_DATA_DIR" || fail "no data folder"
}

# Waits until `file` (which may not exist yet, or be made anew) holds a line
# with `text`; false after `seconds`. One follower reads the file as it
# grows, woken by the file's changes: no polling loop that starts a process
# every tenth of a second.
wait_for_line() {  # file, text, seconds
  local fd follower status
  exec {fd}< <(exec timeout "$3" tail -F -s 0.1 -n +1 "$1" 2>/dev/null)
  follower=$!
  grep -q -m 1 -e "$2" <&"$fd"
  status=$?
  exec {fd}<&-
  kill "$follower" 2>/dev/null
  return $status
}

# The temporary name a save of the file `name` makes with the random word
# `word` (8 hex digits): "NAME.tmp-", WORD and the FNV-1a check of both: what
# a save that was killed leaves, for a start to remove.
tmpname() {  # name, word
  python3 -c 'import sys
name, word = sys.argv[1], sys.argv[2]
h = 2166136261
for b in (name + word).encode(): h = (h ^ b) * 16777619 & 0xffffffff
print(f"{name}.tmp-{word}{h:08x}")' "$1" "$2"
}

# Copies the build's generated data into `folder` (none at all is fine too).
# A log left in the data folder by a run there is not copied along, so waiting
# for a line of the new log never finds the old one.
copy_data() {  # folder
  cp -r "$QMX_DATA_DIR"/. "$1"/ 2>/dev/null || true
  rm -f "$1/Qmxdemo.log"
}

# One whole run of $QMXDEMO in the current folder: start, wait for the game
# loop (or for another line of the log), stop it with -U3stop, expect exit 0
# and a clean exit in its log. The running copy's pid is in `pid` meanwhile
# (for the caller's clean-up trap); any problem goes to the caller's `fail`.
run_once() {  # log, [label], [line to wait for]
  local label=${2:-run} line=${3:-Entering game loop.}
  rm -f "$1"
  "$QMXDEMO" &
  pid=$!
  wait_for_line "$1" "$line" 60 || fail "$label: the log never showed '$line'"
  stop_copy_cleanly "$label" $pid "$1"
  pid=
}

# Asks the copy whose pid is `copy` to close the way a user does: -U3stop, run
# in `folder` (the current one by default) for the user data folder of
# U3_APP_DATA_PATH. -U3stop waits at most 10 s for the copy to let go of its
# lock, and a copy saving its files on a busy machine may take longer, so
# either of its answers about a copy it asked holds: status 0 and nothing
# said (the copy closed), or status 1 and the one line saying that this
# folder's copy, of this pid, still runs after 10000 ms, when -U3stop ran
# for at least that long (`still_closing` is then 1). Any other outcome goes
# to `fail`: another status or message, a refusal, a "still runs" that came
# before its wait could have passed, no end within 60 s. The caller then
# waits for the copy's own end.
ask_to_stop() {  # label, copy, [folder]
  local said rc late began took_ms
  [ -n "${U3_APP_DATA_PATH:-}" ] || fail "$1: U3_APP_DATA_PATH does not name the user data folder -U3stop is for"
  late="qmxdemo -U3stop: the copy running for the user data folder $U3_APP_DATA_PATH/3.51/ (pid $2)"
  late+=" was asked to close but still runs after 10000 ms."
  began=${EPOCHREALTIME/[.,]/}
  said=$(cd "${3:-.}" && exec timeout 60 "$QMXDEMO" -U3stop 2>&1)
  rc=$?
  took_ms=$(((${EPOCHREALTIME/[.,]/} - began) / 1000))
  still_closing=0
  [ $rc -eq 0 ] && [ -z "$said" ] && return 0
  if [ $rc -eq 1 ] && [ "$said" = "$late" ]; then
    [ $took_ms -ge 10000 ] || fail "$1: -U3stop said that the copy still runs after 10000 ms, but ended after $took_ms ms"
    still_closing=1
    return 0
  fi
  [ $rc -eq 124 ] && fail "$1: -U3stop did not end within 60 s"
  fail "$1: -U3stop exited with $rc${said:+, saying: $said}"
}

# Stops the copy whose pid is `copy` with ask_to_stop (in `folder`, the
# current one by default) and waits for its own end: it must exit 0 with a
# clean exit in `log`.
stop_copy_cleanly() {  # label, copy, log, [folder]
  ask_to_stop "$1" "$2" "${4:-.}"
  wait "$2"
  local rc=$?
  [ $rc -eq 0 ] || fail "$1: the program exited with $rc"
  grep -q "Done. Clean exit." "$3" || fail "$1: no clean exit in the log"
}

# Writes the profiles file of a user data folder ("3.51" included) holding one
# player, `name`, as the current one, so that the main menu asks for no name.
write_profile() {  # user data folder, name
  mkdir -p "$1"
  python3 - "$1/Qmxdemo.pro" "$2" <<'PY'
import struct, sys
from profiles_file import file_bytes
path, name = sys.argv[1], sys.argv[2].encode('cp1252')[:15]
image = bytearray(2312)
struct.pack_into('<i', image, 0, -1)          # no hall-of-fame rank yet
image[4:4 + 8] = b'Qmxdemo\0'
image[36:36 + 5] = b'3.51\0'
struct.pack_into('<i', image, 68, 0)          # current profile: slot 0
image[72:72 + len(name)] = name               # slot 0's name
struct.pack_into('<I', image, 72 + 16, 12345) # its id
open(path, 'wb').write(file_bytes(image))
PY
}

# A user data folder for the real program in $work/user, exported as
# U3_APP_DATA_PATH, its settings file choosing English (so no language
# question comes); `user` is its folder of this version's files.
english_user() {
  export U3_APP_DATA_PATH="$work/user"
  user="$work/user/3.51"
  mkdir -p "$user"
  printf '[Kez]\r\ndefaultLanguage=0\r\n' >"$user/Qmxdemo.cfg"
}

# Starts the program in $work/run, in the background, playing the input
# script `file` (against the web stand-in at `port`, when one was started);
# its pid goes into `pid`.
start_script() {  # file
  rm -f "$log"
  (cd "$work/run" && QMXDEMO_INPUT_SCRIPT="$1" exec env ${port:+QMXDEMO_WEB_SERVER=127.0.0.1:$port} "$QMXDEMO") &
  pid=$!
}

# Starts the program with the script `file` (as start_script does) and waits
# until the script finished, which it must not have done early (a wait that
# gave up, a line not understood); the program runs on, its pid in `pid`.
play_script() {  # label, file, [seconds, 300]
  start_script "$2"
  wait_for_line "$log" "Input script finished." "${3:-300}" || fail "$1: the script did not finish"
  grep -q "Input script: line" "$log" && fail "$1: the script stopped early"
  return 0
}

# Plays the script in a run of the program that must end by itself within
# `seconds`; sets `rc` to its exit status.
play_to_end() {  # label, script file, seconds
  rm -f "$log"
  (cd "$work/run" && QMXDEMO_INPUT_SCRIPT="$2" exec timeout "$3" "$QMXDEMO") &
  pid=$!
  wait $pid
  rc=$?
  pid=
  if [ $rc -eq 124 ]; then
    grep -q "Input script finished." "$log" && fail "$1: the program outlived its script by $3 s"
    fail "$1: the program did not end within $3 s"
  fi
}

# Runs the program with a script until it ends by itself, by the script's
# last keys: exit 0, a clean exit, the script neither stopped early nor
# outlived.
run_to_end() {  # label, script file, seconds
  play_to_end "$@"
  [ $rc -eq 0 ] || fail "$1: the program exited with $rc"
  grep -q "Done. Clean exit." "$log" || fail "$1: no clean exit in the log"
  grep -q "Input script: line .* \(timed out\|not understood\)" "$log" && fail "$1: the script stopped early"
  grep -q "Input script finished." "$log" && fail "$1: the program outlived its script: its last keys did not end it"
  return 0
}

# Stops the program in $work/run whose pid is `pid` with -U3stop; it must
# exit 0 with a clean exit in its log.
stop_program() {  # label
  stop_copy_cleanly "$1" $pid "$log" "$work/run"
  pid=
}

# ---- runs against the web stand-in (the caller sets `work`, `log`, `pids`,
# `pid` and `fail`) ----

# The scratch folder of e2e_workspace for runs against the web stand-in:
# nothing for the loopback goes through a proxy, the English user folder of
# english_user, the run folder the current one.
web_workspace() {
  e2e_workspace 60
  export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
  unset http_proxy HTTP_PROXY
  english_user
  cd "$work/run"
}

# Starts the web stand-in with the given answer, keeping what it is sent in
# $work/NAME and what it prints in $work/NAME.out; sets `port`.
start_web() {  # name, stand-in options...
  local name=$1
  shift
  mkdir -p "$work/$name"
  "$QMX_WEB_STANDIN" "$@" --requests "$work/$name" >"$work/$name.out" &
  pids+=($!)
  wait_for_line "$work/$name.out" "^port " 20 || fail "$name: the web stand-in reported no port"
  port=$(sed -n 's/^port //p' "$work/$name.out")
}

# Plays the script in a run of the program in the current folder, against the
# stand-in at `port`, until the script finished; then stops the program and
# expects exit 0 and a clean exit in its log.
run_script() {  # label, script file
  play_script "$1" "$2"
  stop_program "$1"
}

# The status lines of a log, in order, each after the one before (each
# line's start).
expect_status() {  # log, line...
  local log=$1
  shift
  python3 - "$log" "$@" <<'PY' || fail "status lines of $log not as expected"
import sys
log = open(sys.argv[1], encoding="latin-1").read()
at = 0
for line in sys.argv[2:]:
    found = log.find("MessageViewer::addMessage(): > " + line, at)
    if found < 0:
        sys.exit(f"missing, or out of order: {line!r}")
    at = found
PY
}

# The page lines in this order in the log (each after the one before), each
# whole line.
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

# ---- pieces of input scripts, each printed for a script file ----

# The first start's language question answered once the self-test has run:
# the flag of `language` (0, English, at the top; each next one 75 units
# lower).
script_language() {  # [language]
  cat <<SCRIPT
wait 60 Loading resources...
wait 120 Device validation:
frames 10
SCRIPT
  script_click 0 $((150 - 75 * ${1:-0})) 0
}

# The logo and the opening story skipped by a click each once the self-test
# is done; `before` (commands, one a line) comes before the first click.
script_opening() {  # [frames after the last click, 30], [before]
  printf 'wait 120 bTFACTORSupport:\nframes 20\n'
  [ -n "${2:-}" ] && printf '%s\n' "$2"
  printf 'click\nframes 4\nclick\nframes %s\n' "${1:-30}"
}

# The opening, then `name` typed where the main menu asks a new player's name.
script_new_player() {  # name, [frames after RETURN, 30]
  script_opening
  printf 'type %s\nkey RETURN\nframes %s\n' "$1" "${2:-30}"
}

# A click at X, Y (view units, origin at the centre): the pointer stands
# there for two frames first; `frames` frames pass after it (none for 0).
script_click() {  # x, y, [frames after, 20]
  printf 'pointer %s %s\nframes 2\nclick\n' "$1" "$2"
  [ "${3:-20}" -eq 0 ] || printf 'frames %s\n' "${3:-20}"
}

# ---- whole runs against a script ----

# A user folder holding the English settings of english_user and one player,
# `name`, as the current one (the main menu asks for no name).
english_player() {  # name
  english_user
  write_profile "$user" "$1"
}

# The first run of a web workspace, with the stand-in answering `body`: it
# makes the user folder's record, to which the network set-up is then given.
seeding_run() {  # stand-in's answer body
  start_web answer --body "$1"
  run_once "$log" "seeding run"
  python3 - "$user/Qmxdemo.hst" <<'PY' || fail "could not give the record the network set-up"
import sys
path = sys.argv[1]
hst = bytearray(open(path, "rb").read())
assert len(hst) == 932, len(hst)
hst[799] = 1                                  # the network is set up
open(path, "wb").write(hst)
PY
}

# From the game-type menu: Escape back to the main menu, Escape and Y end the
# program.
script_leave_menus() {
  printf 'key ESCAPE\nframes 10\nkey ESCAPE\nframes 10\nkey Y\nframes 200\n'
}
