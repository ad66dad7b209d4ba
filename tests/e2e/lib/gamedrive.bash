# Shared by the end-to-end scripts that run gamedrive processes (sourced):
# GAMEDRIVE, a scratch folder `work` whose background processes (their pids
# in `pids`) end with the script, `fail` (which first shows the end of every
# process's output), `make_folders`, `run_in`, `start_host` and
# `wait_for_host`.
set -u
GAMEDRIVE="$QMX_BINARY_DIR/tools/gamedrive/gamedrive"
work=$(mktemp -d)
pids=()
folders=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

fail() {
  echo "FAIL: $*"
  for f in "${folders[@]}"; do
    echo "--- $f"
    grep -v '^[SC][0-9]* \(tick\|ship\|weapon\) ' "$work/$f/out.txt" 2>/dev/null | tail -n 20
    cat "$work/$f/err.txt" 2>/dev/null
  done
  exit 1
}

# Each process in a folder of its own with the data (its log goes there too).
make_folders() {  # name...
  for f in "$@"; do
    mkdir -p "$work/$f"
    ln -s "$QMX_DATA_DIR/Qmxdemo.dat" "$work/$f/Qmxdemo.dat"
    cp "$QMX_DATA_DIR/Qmxdemo.cfg.static" "$work/$f/"
    folders+=("$f")
  done
}

# gamedrive in its folder (also the user data folder), output in out.txt and err.txt there.
run_in() {  # folder, then the arguments
  local dir=$1
  shift
  (cd "$work/$dir" && U3_APP_DATA_PATH="$work/$dir" exec "$GAMEDRIVE" "$@" >out.txt 2>err.txt)
}

# `gamedrive host` in the folder "host" on a free port of 127.0.0.2 with the
# options, in the background; returns once it listens, with its pid in
# `hostpid` and its address in `server`.
start_host() {  # options...
  run_in host host --bind 127.0.0.2:0 --port-file port "$@" &
  hostpid=$!
  pids+=($hostpid)
  for _ in $(seq 1 600); do
    [ -s "$work/host/port" ] && break
    kill -0 $hostpid 2>/dev/null || fail "the host ended before listening"
    sleep 0.1
  done
  [ -s "$work/host/port" ] || fail "the host did not listen"
  server="127.0.0.2:$(cat "$work/host/port")"
}

# Waits (at most a minute) until the host's output has a line matching the
# pattern: what comes after something the host does waits for it, whatever
# the machine's speed.
wait_for_host() {  # pattern, what it means
  for _ in $(seq 1 600); do
    grep -q "$1" "$work/host/out.txt" 2>/dev/null && return
    kill -0 $hostpid 2>/dev/null || fail "the host ended before $2"
    sleep 0.1
  done
  fail "the host never came to $2"
}
