# Shared by the end-to-end scripts of network games (sourced after
# common.bash; the caller defines `fail` and the array `pids`).

# Makes a copy's folders in `dir`: run/ with the data, user/3.51 with a
# settings file (English, no question), a profiles file with one player, and
# the configuration record the program writes on its first clean exit,
# patched to: network set up, master server `master` ("a.b.c.d:port", or ""
# for none), maximum players `players`. The record holds nothing of the
# player, so only the script's first copy runs the program for it (kept in
# $work/first-run.hst); the others start from the same record.
make_copy() {  # dir, player name, master, players
  local dir=$1 name=$2 master=$3 players=$4
  mkdir -p "$dir/run" "$dir/user/3.51"
  copy_data "$dir/run"
  printf '[Kez]\r\ndefaultLanguage=0\r\n' >"$dir/user/3.51/Qmxdemo.cfg"
  write_profile "$dir/user/3.51" "$name"
  if [ -s "$work/first-run.hst" ]; then
    cp "$work/first-run.hst" "$dir/user/3.51/Qmxdemo.hst"
  else
    (cd "$dir/run" && export U3_APP_DATA_PATH="$dir/user" && run_once "$dir/run/Qmxdemo.log" "$name: first run") ||
      exit 1
    [ -s "$dir/user/3.51/Qmxdemo.hst" ] || fail "$name: no configuration record after the first run"
    cp "$dir/user/3.51/Qmxdemo.hst" "$work/first-run.hst"
  fi
  python3 - "$dir/user/3.51/Qmxdemo.hst" "$master" "$players" <<'PY' || fail "$name: could not patch the record"
import socket, struct, sys
path, master, players = sys.argv[1], sys.argv[2], int(sys.argv[3])
record = bytearray(open(path, "rb").read())
assert len(record) == 932
record[799] = 1
if master:
    host, port = master.split(":")
    record[800:816] = struct.pack("<H", 2) + struct.pack(">H", int(port)) + socket.inet_aton(host) + bytes(8)
else:
    record[800:816] = bytes(16)
struct.pack_into("<i", record, 820, players)
open(path, "wb").write(bytes(record))
PY
  rm -f "$dir/run/Qmxdemo.log"
}

# Starts the copy in `dir` playing `script`; its pid goes into `pids` and
# into the variable named `var`.
start_copy() {  # dir, script, var
  local dir=$1 script=$2
  (cd "$dir/run" && U3_APP_DATA_PATH="$dir/user" QMXDEMO_INPUT_SCRIPT="$script" exec "$QMXDEMO") &
  pids+=($!)
  printf -v "$3" '%s' $!
}

# Stops the copy in `dir` whose pid is `pid` with -U3stop and waits for its
# own end: it must exit cleanly (stop_copy_cleanly).
stop_copy() {  # dir, pid, label
  U3_APP_DATA_PATH="$1/user" stop_copy_cleanly "$3" "$2" "$1/run/Qmxdemo.log" "$1/run"
}

# The start of every network game's script: past the logo and the story to
# the main menu, "Save the World", the game-type entry at (-200, y), Next,
# and Next on the game settings page.
network_game_script() {  # entry y
  script_opening 20
  cat <<EOF
type S
frames 10
pointer -200 $1
frames 2
click
frames 4
type N
wait 20 Starting net manager for gametype
frames 10
pointer 300 -250
frames 2
click
wait 20 ContextNetManager::ContextNetManager(): Starting net manager
EOF
}

# After "Play!": the opening story break clicked away as a player would, a
# click a scene (a click with no story on the screen does nothing in a game).
story_clicks() {
  echo "frames 50"
  for _ in 1 2 3 4; do printf 'click\nframes 20\n'; done
}

# ---- a guest copy in $work/guest and gamedrive hosting on UDP 23006 ----

# The `fail` of such a script: the host's errors and the end of the guest's
# log; the host (`hostpid`) is ended.
fail_guest_of_lan_host() {
  echo "FAIL: $*"
  echo "--- host"; cat "$work/host/err.txt" 2>/dev/null
  echo "--- guest"; tail -n 40 "$work/guest/run/Qmxdemo.log" 2>/dev/null
  [ -n "${hostpid:-}" ] && kill -KILL "$hostpid" 2>/dev/null
  exit 1
}

# `gamedrive host` of a local-network game on UDP 23006 with the options, in
# the background, in $work/host (its data, user data and output out.txt and
# err.txt there); returns once it listens, with its pid in `hostpid`. Its
# --seconds only ends a run that went wrong: the guest it waits for may take
# minutes to start on a busy machine.
start_lan_host() {  # options...
  mkdir -p "$work/host"
  ln -s "$QMX_DATA_DIR/Qmxdemo.dat" "$work/host/Qmxdemo.dat"
  cp "$QMX_DATA_DIR/Qmxdemo.cfg.static" "$work/host/"
  (cd "$work/host" && U3_APP_DATA_PATH="$work/host" exec "$QMX_BINARY_DIR/tools/gamedrive/gamedrive" host \
    --bind 0.0.0.0:23006 "$@" >out.txt 2>err.txt) &
  hostpid=$!
  pids+=($hostpid)
  wait_for_line "$work/host/err.txt" "hosting on 0.0.0.0:23006" 60 || fail "gamedrive did not host on 23006"
}

# The guest copy plays its script $work/guest.txt to the end (a line it
# stopped at fails), then is stopped; it must exit cleanly.
run_guest_script() {
  local guestpid
  start_copy "$work/guest" "$work/guest.txt" guestpid
  wait_for_line "$work/guest/run/Qmxdemo.log" "Input script\(: line\| finished\.\)" 300 ||
    fail "the guest's script did not finish"
  grep -q "Input script: line" "$work/guest/run/Qmxdemo.log" && fail "the guest's script stopped early"
  stop_copy "$work/guest" "$guestpid" guest
}
