#!/usr/bin/env bash
# The real program offscreen plays two story scenes from an input script in
# real time: the galaxy (its "pop" at 11.5 s, its end at 18.5 s) and the
# chapter map of chapter 3 to the main theme (its end at 16.0 s), each logged
# in the first frame at or after its time (frames of at most 0.1 s), with two
# F9 pictures of the map at 2 s and 13 s that differ. Needs QMXDEMO and
# QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_scratch
fail() {
  echo "FAIL: $*"
  echo "--- log:"
  tail -n 40 "$log" 2>/dev/null
  exit 1
}

user="$work/user/3.51"
log="$work/run/Qmxdemo.log"
mkdir -p "$work/run" "$user"
copy_data "$work/run"
# A long frame of a busy machine moves the scenes on by 0.1 s at most, so
# each logged moment lies within that step after its time however slow the
# machine.
printf '[Kez]\r\ndefaultLanguage=0\r\nmaxFrameDuration=0.1\r\n' >"$user/Qmxdemo.cfg"
write_profile "$user" Pilot

cat >"$work/story.txt" <<'SCRIPT'
wait 120 bTFACTORSupport:
frames 20
sounds
scene CutsceneGalaxy
wait 60 Input script: scene CutsceneGalaxy ended
scene CutsceneChapterMap 3 musicTheme
at 2
key F9
at 13
key F9
wait 60 Input script: scene CutsceneChapterMap ended
SCRIPT

(cd "$work/run" && U3_APP_DATA_PATH="$work/user" QMXDEMO_INPUT_SCRIPT="$work/story.txt" exec "$QMXDEMO") &
pid=$!
wait_for_line "$log" "Input script finished." 150 || fail "the script did not finish"
U3_APP_DATA_PATH="$work/user" stop_copy_cleanly run $pid "$log" "$work/run"
pid=

# The times, each in the first frame at or after its moment: at most one
# frame (of at most 0.1 s) later.
python3 - "$log" <<'PY' || fail "the scenes' times are not as expected"
import re, sys
messages = [l.rstrip("\r").split("\t", 1)[-1] for l in open(sys.argv[1], encoding="latin-1").read().split("\n")]
def after(prefix, start=0):
    for i in range(start, len(messages)):
        m = messages[i]
        at = m.find(prefix)
        if at >= 0:
            return i, m[at + len(prefix):]
    sys.exit(f"missing: {prefix!r}")
ok = True
def check(what, value, moment):
    global ok
    good = moment <= value < moment + 0.1 + 1e-3
    print(f"{what}: {value:.3f} (moment {moment})")
    ok = ok and good
g, _ = after("Input script: scene CutsceneGalaxy started.")
p, rest = after("Input script: sound pop at ", g)
check("galaxy pop", float(rest.split(",")[0]), 11.5)
e, rest = after("Input script: scene CutsceneGalaxy ended at ", p)
check("galaxy end", float(rest.rstrip(".")), 18.5)
c, _ = after("Input script: scene CutsceneChapterMap started.", e)
m, rest = after("Input script: scene CutsceneChapterMap ended at ", c)
check("chapter map end", float(rest.rstrip(".")), 16.0)
if not re.search(r"Input script: sound pop at [0-9.]+, pitch 1\.000\.", messages[p]):
    print("the pop's line:", messages[p]); ok = False
sys.exit(0 if ok else 1)
PY

# Two pictures of the map, at 2 s and at 13 s: the hero has travelled.
shopt -s nullglob
shots=("$user/"*.bmp)
[ ${#shots[@]} -eq 2 ] || fail "${#shots[@]} pictures instead of 2"
python3 - "${shots[@]}" <<'PY' || fail "the map's pictures at 2 s and 13 s do not differ as they should"
import struct, sys
def load(path):
    b = open(path, "rb").read()
    off = struct.unpack_from("<I", b, 10)[0]
    w, h = struct.unpack_from("<ii", b, 18)
    bpp = struct.unpack_from("<H", b, 28)[0] // 8
    stride = (w * bpp + 3) & ~3
    return w, abs(h), bpp, stride, off, b
(w, h, bpp, stride, o1, a), (_, _, _, _, o2, b) = load(sys.argv[1]), load(sys.argv[2])
differ = lit = 0
for y in range(0, h, 2):
    for x in range(0, w, 2):
        p, q = o1 + y * stride + x * bpp, o2 + y * stride + x * bpp
        if sum(abs(a[p + i] - b[q + i]) for i in range(3)) > 48: differ += 1
        if sum(b[q:q + 3]) > 60: lit += 1
print(f"{differ} sampled pixels differ, {lit} lit")
sys.exit(0 if differ > 200 and lit > 2000 else 1)
PY
echo "story_scenes: all checks passed"
