#!/usr/bin/env bash
# The real program offscreen, driven by QMXDEMO_INPUT_SCRIPT: one copy plays a
# script that places the pointer and takes F9 pictures to its end; another
# meets a line it does not understand, which ends that script where it stands.
# "-U3stop" then closes each copy, which exits 0. Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
fail() {
  echo "FAIL: $*"
  for r in good bad; do echo "--- $r log:"; tail -n 30 "$work/$r/run/Qmxdemo.log" 2>/dev/null; done
  exit 1
}

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The video drivers that SDL loads and unloads leak in ways the leak checker cannot
# even name; leaks of our own code are caught by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# Starts a copy in $work/NAME/run with user folder $work/NAME/user, playing $work/NAME.txt.
start_copy() {  # name
  mkdir -p "$work/$1/run" "$work/$1/user"
  copy_data "$work/$1/run"
  (cd "$work/$1/run" && U3_APP_DATA_PATH="$work/$1/user" QMXDEMO_INPUT_SCRIPT="$work/$1.txt" exec "$QMXDEMO") &
  pids+=($!)
}

# Stops the copy with "-U3stop" and checks that it exits 0 after a clean shutdown.
stop_copy() {  # name, pid
  U3_APP_DATA_PATH="$work/$1/user" stop_copy_cleanly "$1" "$2" "$work/$1/run/Qmxdemo.log" "$work/$1/run"
}

# The pointer is hidden while the resources load (one step a frame); the
# screen after them shows it.
cat >"$work/good.txt" <<'EOF'
# The pointer at two places, a picture of each.
wait 60 Loading resources...
frames 600
pointer -200 100
frames 2
key F9
frames 2

pointer 150.5 -120
click
key F9
frames 3
EOF
cat >"$work/bad.txt" <<'EOF'
frames 3
key F9
jump 3
key F9
EOF

start_copy good
start_copy bad
good="$work/good/run/Qmxdemo.log"
bad="$work/bad/run/Qmxdemo.log"

wait_for_line "$good" "Input script finished." 120 || fail "good: the script did not finish"
grep -q $'InputScript::step(): Input script: 10 commands.\r$' "$good" || fail "good: no command count line"
# The pictures land in the user data folder, one per F9.
shopt -s nullglob
shots=("$work/good/user/3.51/"*.bmp)
[ ${#shots[@]} -eq 2 ] || fail "good: ${#shots[@]} pictures instead of 2"
for s in "${shots[@]}"; do
  [ "$(head -c 2 "$s")" = "BM" ] || fail "good: $s is not a picture"
done
kill -0 "${pids[0]}" 2>/dev/null || fail "good: the program ended with its script"
# The pointer stands where the script put it: near each place the two pictures
# differ, and the picture taken with the pointer there is the lighter one.
python3 - "${shots[@]}" <<'EOF' || fail "good: the pointer is not at the scripted places"
import sys
from bmp import load

# The pictures in the order they were taken: by the game time in their names.
shots = sorted(sys.argv[1:], key=lambda p: float(p.rsplit(" ", 1)[1][:-4]))
(w, h, first), (_, _, second) = load(shots[0]), load(shots[1])
ok = True
for name, (vx, vy), with_pointer, without in (("first", (-200, 100), first, second),
                                              ("second", (150.5, -120), second, first)):
    # The view is 800 x 600 units with its origin at the centre, y up.
    px, py = int((vx + 400) * w / 800), int(h - (vy + 300) * h / 600)
    box = [(x, y) for x in range(max(px - 2, 0), min(px + 22, w)) for y in range(max(py - 2, 0), min(py + 26, h))]
    differing = sum(1 for x, y in box if sum(abs(a - b) for a, b in zip(with_pointer(x, y), without(x, y))) > 96)
    light = sum(sum(with_pointer(x, y)) - sum(without(x, y)) for x, y in box)
    print(f"{name} place ({px}, {py}): {differing} pixels differ, {light} more light with the pointer")
    ok = ok and differing >= 20 and light > 0
sys.exit(0 if ok else 1)
EOF

wait_for_line "$bad" "not understood." 120 || fail "bad: the bad line was not logged"
grep -q $'InputScript::step(): Input script: 4 commands.\r$' "$bad" || fail "bad: no command count line"
grep -q $'InputScript::step(): Input script: line 3 not understood.\r$' "$bad" || fail "bad: wrong bad-line message"
grep -q "Input script finished." "$bad" && fail "bad: a script ended by a bad line is not finished"
shots=("$work/bad/user/3.51/"*.bmp)
[ ${#shots[@]} -eq 1 ] || fail "bad: ${#shots[@]} pictures instead of 1 (the line after the bad one ran?)"

stop_copy good "${pids[0]}"
stop_copy bad "${pids[1]}"
echo "input_script: all checks passed"
