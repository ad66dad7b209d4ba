#!/usr/bin/env bash
# What a new user does with the source: a fresh clone of this checkout's
# commit, `./run.sh` there as from a terminal (headless: it builds the game
# and its data and starts it; Ctrl+C, pressed twice while the game closes,
# stops the game through one -U3stop, which saves the player's files and
# closes it cleanly, and run.sh ends with the status of Ctrl+C, 130), then
# the README's command that builds the tools, then `--help` of each tool the
# README names: status 0 and its usage on stdout.
# The clone lies in the build folder, so a compiler cache configured for
# the source's folders serves its build too. Needs QMX_BINARY_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "$QMX_BINARY_DIR/fresh-clone.XXXXXX") || exit 1
pid=
game=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$game" ] && kill "$game" 2>/dev/null && kill -CONT "$game"; rm -rf "$work"' EXIT
clone="$work/clone"
log="$clone/build/data/Qmxdemo.log"

git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || fail "$source_dir is not a git checkout"
git clone -q "$source_dir" "$clone" || fail "git clone failed"
[ "$(git -C "$clone" rev-parse HEAD)" = "$(git -C "$source_dir" rev-parse HEAD)" ] ||
  fail "the clone is not at the checkout's commit"

# Whether one of the signal masks `field` of /proc/PID/status (SigPnd,
# ShdPnd, SigIgn...) holds the signal `number`.
signal_in() {  # pid, number, field...
  local pid=$1 number=$2 field mask
  shift 2
  for field in "$@"; do
    mask=$(sed -n "s/^$field:[[:space:]]*//p" "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && ((0x$mask & 1 << (number - 1))) && return 0
  done
  return 1
}

# Headless whatever display the caller has; the user data folder is the
# test's own (so the log lies in the data folder, where run.sh starts it).
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# Four compiler jobs, the slots ctest gives this test.
export CMAKE_BUILD_PARALLEL_LEVEL=4
# As from a terminal: a process group of its own (a session, as a terminal
# gives its commands), Ctrl+C at its default, not ignored as in a script's
# background job.
(cd "$clone" && exec setsid env --default-signal=INT ./run.sh >"$work/run.out" 2>&1) &
pid=$!
wait_for_line "$log" "Entering game loop." 1500 || { tail -n 30 "$work/run.out"; fail "./run.sh never started the game"; }
[ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ] || fail "run.sh does not lead a process group of its own"
game=$(pgrep -P "$pid" -x qmxdemo) || fail "run.sh runs no qmxdemo"
touch "$work/before-ctrl-c"
asked() { signal_in "$game" 15 SigPnd ShdPnd; }
# Ctrl+C: SIGINT to the whole group, twice, as a player may press it while
# the game closes. run.sh asks the game to close with -U3stop; the game,
# run.sh's background job, ignores the SIGINT itself. The game is held
# (SIGSTOP) until it has been asked, so the second press surely comes while
# -U3stop waits for it to close: from the first press on, run.sh and its
# -U3stop ignore Ctrl+C, so the request is neither cut short nor made
# again, and -U3stop says nothing but, on a machine too busy for the game to
# close within its wait, that it still runs.
kill -STOP "$game"
kill -INT -- -"$pid"
for _ in $(seq 1 1200); do
  asked && break
  sleep 0.05
done
asked || fail "Ctrl+C to run.sh did not ask the game to close within a minute"
stopper=$(pgrep -P "$pid" -f -- '-U3stop$') || fail "no -U3stop of run.sh runs after Ctrl+C"
for process in "$pid" "$stopper"; do
  signal_in "$process" 2 SigIgn || fail "after Ctrl+C, $(tr '\0' ' ' <"/proc/$process/cmdline") does not ignore a second one"
done
kill -INT -- -"$pid"
kill -CONT "$game"
wait $pid
rc=$?
pid=
[ $rc -eq 130 ] || { tail -n 30 "$work/run.out"; fail "./run.sh ended with $rc after Ctrl+C, not 130"; }
late="qmxdemo -U3stop: the copy running for the user data folder $U3_APP_DATA_PATH/3.51/ (pid $game) was asked to close"
late+=" but still runs after 10000 ms."
said=$(grep "qmxdemo -U3stop" "$work/run.out" | grep -vxF "$late")
[ -z "$said" ] || fail "after Ctrl+C, -U3stop says: $said"
# The game is not this script's child: its end is seen in /proc (gone, or
# a zombie until whoever took it over reaps it).
running() { local state; state=$(sed 's/.*) //' "/proc/$game/stat" 2>/dev/null | cut -d' ' -f1); [ -n "$state" ] && [ "$state" != Z ]; }
for _ in $(seq 1 600); do
  running || break
  sleep 0.1
done
running && fail "the game still runs a minute after Ctrl+C"
tail -n 1 "$log" | grep -q $'\tKez::~Kez(): Done. Clean exit.\r$' || fail "the game's log does not end with its clean exit"
for file in Qmxdemo.hst Qmxdemo.pro; do
  [ "$U3_APP_DATA_PATH/3.51/$file" -nt "$work/before-ctrl-c" ] || fail "$file was not saved as the game closed"
done

command=$(grep -m 1 -x 'cmake --build build --target .*' "$clone/README.md") || fail "the README gives no command for the tools"
(cd "$clone" && eval "$command" >"$work/tools.out" 2>&1) || { tail -n 30 "$work/tools.out"; fail "the README's command failed: $command"; }

# Each tool by the path the README gives it.
for tool in build/tools/qmxpack/qmxpack build/tools/gamedrive/gamedrive build/tools/weaponlab/weaponlab \
  build/tools/enemylab/enemylab build/tests/qmx_web_standin; do
  grep -qF "$tool" "$clone/README.md" || fail "the README does not name $tool"
  out=$(cd "$clone" && "$tool" --help 2>"$work/help.err")
  rc=$?
  [ $rc -eq 0 ] || fail "$tool --help exited with $rc: $(cat "$work/help.err")"
  [[ "$out" == "usage: ${tool##*/} "* ]] || fail "$tool --help printed no usage: $out"
done
echo "fresh_clone_tools: all checks passed"
