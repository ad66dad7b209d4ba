#!/usr/bin/env bash
# gamedrive motion: a script with a Bezier ending at (300.3, -40.7), a move to
# (200.3, 77.7), a full orbit, a move of no length and a spin ends with the
# same placement on the server and the client, where the wire puts it; a
# script with a bad command stops there with exit status 1.
. "$(dirname "${BASH_SOURCE[0]}")/lib/gamedrive.bash"

cat >"$work/motion.txt" <<'SCRIPT'
# The curve ends at (300.3, -40.7); then a straight move at 2 progress per second.
driver a -300 0
bezier a speed 200 -300 0 100 0   300.3 -40.7 100 0   # two points, tangents along x
target a rate 2 200.3 77.7

driver b 100 0
orbit b rate 1 0 0 6.2831855 cw
target b speed 50 100 0          # already there: no length to go
spin b 0 1.5
run 1
run 3
SCRIPT
"$GAMEDRIVE" motion "$work/motion.txt" >"$work/out.txt" 2>"$work/err.txt" || { cat "$work/err.txt"; fail "exit status $?"; }
cat "$work/out.txt"
[ "$(wc -l <"$work/out.txt")" -eq 8 ] || fail "8 lines expected (two runs, two drivers, two roles)"
# The last run: the server's lines and the client's lines agree field by field.
tail -n 4 "$work/out.txt" >"$work/last.txt"
diff <(grep '^S ' "$work/last.txt" | cut -d' ' -f2-) <(grep '^C ' "$work/last.txt" | cut -d' ' -f2-) ||
  fail "server and client differ"
# The move ended where the wire put (200.3, 77.7): 16-bit floats on every machine.
grep -qx 'S a 200.250 77.688 0.000 0' "$work/last.txt" || fail "driver a is not at (200.25, 77.688)"
# A full orbit and a move of no length end where the orbit began; the spin keeps
# its place and the queue.
grep -q '^S b 100.000 0.000 [0-9.]* 1$' "$work/last.txt" || fail "driver b did not end where it began, spinning"
grep -q nan "$work/out.txt" && fail "a value is not a number"

# Errors stop the script with the line's number.
printf 'driver a 0 0\nrun 0.1\nbezier nobody speed 1 0 0 1 0\nrun 1\n' >"$work/bad.txt"
"$GAMEDRIVE" motion "$work/bad.txt" >"$work/bad.out" 2>"$work/bad.err"
[ $? -eq 1 ] || fail "a bad command should end with exit status 1"
grep -q "line 3: no driver named 'nobody'" "$work/bad.err" || fail "the error names the line: $(cat "$work/bad.err")"
[ "$(wc -l <"$work/bad.out")" -eq 2 ] || fail "the lines before the bad command run"
for bad in 'run' 'run x' 'driver a 1' 'fly a 1 2' 'orbit a rate 1 0 0 1 sideways' 'loop a 2' 'target a rate 1 2'; do
  printf 'driver a 0 0\n%s\n' "$bad" >"$work/bad.txt"
  "$GAMEDRIVE" motion "$work/bad.txt" >/dev/null 2>&1
  [ $? -eq 1 ] || fail "'$bad' should fail"
done
"$GAMEDRIVE" motion >/dev/null 2>&1
[ $? -eq 2 ] || fail "a wrong command line should end with exit status 2"
"$GAMEDRIVE" motion "$work/missing.txt" >/dev/null 2>&1
[ $? -eq 1 ] || fail "a missing script should end with exit status 1"
echo "gamedrive motion: ok"
