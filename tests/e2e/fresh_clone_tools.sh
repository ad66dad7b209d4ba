#!/usr/bin/env bash
# What a new user does with the source: a fresh clone of this checkout's
# commit, `./run.sh` there (headless: it builds the game and its data and
# starts it; -U3stop closes it and run.sh ends with status 0), then the
# README's command that builds the tools, then `--help` of each tool the
# README names: status 0 and its usage on stdout.
# The clone lies in the build folder, so a compiler cache configured for
# the source's folders serves its build too. Needs QMX_BINARY_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "$QMX_BINARY_DIR/fresh-clone.XXXXXX") || exit 1
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
clone="$work/clone"
log="$clone/build/data/Qmxdemo.log"

git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || fail "$source_dir is not a git checkout"
git clone -q "$source_dir" "$clone" || fail "git clone failed"
[ "$(git -C "$clone" rev-parse HEAD)" = "$(git -C "$source_dir" rev-parse HEAD)" ] ||
  fail "the clone is not at the checkout's commit"

# Headless whatever display the caller has; the user data folder is the
# test's own (so the log lies in the data folder, where run.sh starts it).
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# Four compiler jobs, the slots ctest gives this test.
export CMAKE_BUILD_PARALLEL_LEVEL=4
(cd "$clone" && exec ./run.sh >"$work/run.out" 2>&1) &
pid=$!
wait_for_line "$log" "Entering game loop." 1500 || { tail -n 30 "$work/run.out"; fail "./run.sh never started the game"; }
# The game is run.sh's child; -U3stop names it by its own pid.
game=$(pgrep -P "$pid" -x qmxdemo) || fail "run.sh runs no qmxdemo"
QMXDEMO="$clone/build/qmxdemo" ask_to_stop "run.sh's game" "$game" "$clone/build/data"
wait $pid
rc=$?
pid=
[ $rc -eq 0 ] || { tail -n 30 "$work/run.out"; fail "./run.sh exited with $rc"; }
grep -q "Done. Clean exit." "$log" || fail "no clean exit in the game's log"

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
