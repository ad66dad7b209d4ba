#!/usr/bin/env bash
# weaponlab with every local effect made on the client: feathers end within
# 1.5 to 3 s, zone banners just after 3 s, a tumbling piece once it has
# fallen out of view, each splat plays "eggSplat" and "glassSqueak" once, the
# black hole and the sun last until their stint ends; none of it reaches the
# server; the pictures show the tape with its texts, the splat, the black
# hole and the sun.
set -u
lib=$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)
. "$lib/weaponlab.bash"

# A wrong effect is a wrong command line.
for bad in "comet@0,0" "feather@0" "feather@0,x" "sun@0,0@-1" "danger"; do
  "$LAB" --out "$work/bad" --effect "$bad" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "--effect $bad was taken"
done

out="$work/effects"
lab_run "$out" --fire none --seconds 5 --detail 1 --screenshots 2 \
  --effect safe@200,-60@0.2 --effect danger@-200,-60 --effect splat@0,150 --effect splat@280,180@1.5 \
  --effect feather@-80,200 --effect feather@80,200@1.0 --effect tumble@0,60 \
  --effect blackhole@-280,160 --effect sun@280,-220

python3 - "$out" <<'PY' || fail "effects"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
fx = [e for e in ev if e["event"] == "effect"]
assert fx and all(e["role"] == "C" for e in fx), "effects on the server"
starts, ends = {}, {}
for e in fx:
    (starts if e["phase"] == "start" else ends).setdefault(e["name"], []).append(e)
made = {"safe": 1, "danger": 1, "splat": 2, "feather": 2, "tumble": 1, "blackhole": 1, "sun": 1}
for name, n in made.items():
    assert len(starts.get(name, [])) == n, (name, starts.get(name))
    assert len(ends.get(name, [])) == n, (name, "never ended", ends.get(name))
tick = 0.05
for e in ends["feather"]:
    assert 1.5 < e["age"] <= 3.0 + tick, e
for name in ("safe", "danger"):
    for e in ends[name]:
        assert 3.0 < e["age"] <= 3.0 + tick, e
# Made half a second into the stint, removed at its end (5 s).
for name in ("blackhole", "sun"):
    for e in ends[name]:
        assert abs(e["age"] - 4.5) <= tick, e
# The piece went up first and left through the bottom of the view.
assert 1.5 < ends["tumble"][0]["age"] < 4.5, ends["tumble"]
sounds = [e for e in ev if e["event"] == "sound" and e["name"] in ("eggSplat", "glassSqueak")]
assert all(e["role"] == "C" for e in sounds), sounds
splats = [e for e in sounds if e["name"] == "eggSplat"]
squeaks = [e for e in sounds if e["name"] == "glassSqueak"]
assert len(splats) == 2 and len(squeaks) == 2, (splats, squeaks)
# Scale 1 sounds between -0.25 and 0; the squeak between -0.25 and 0.
for e in splats + squeaks:
    assert -0.2501 <= e["pitch"] <= 0.0001, e
# Each squeak half a second after its splat.
for a, b in zip(splats, squeaks):
    assert 0.45 <= b["t"] - a["t"] <= 0.55, (a, b)
print("effects ok:", {k: len(v) for k, v in ends.items()})
PY

# The first picture (1.67 s into the stint): the tape of both banners with
# their texts, the splat, the black hole's streaks and the sun.
python3 - "$out" "$lib" <<'PY' || fail "pictures"
import sys
sys.path.insert(0, sys.argv[2])
import bmp
w, h, pixel = bmp.load(sys.argv[1] + "/w0-l0-1.bmp")
def px(x, y):  # view units, origin at the centre, y up
    b, g, r = pixel(x + w // 2, h // 2 - y)
    return r, g, b
def count(cx, cy, rad, test):
    return sum(1 for dy in range(-rad, rad + 1, 2) for dx in range(-rad, rad + 1, 2) if test(*px(cx + dx, cy + dy)))
orange = lambda r, g, b: r > 180 and 100 < g < 210 and b < 80
green = lambda r, g, b: g > 180 and r < 100 and b < 100
bright = lambda r, g, b: r + g + b > 300
# Tape on the rings (radius 100) and text at their centres.
assert count(-200 + 100, -60, 8, orange) + count(-200, -60 + 100, 8, orange) > 5, "no danger tape"
assert count(-200, -60, 30, orange) > 5, "no danger text"
assert count(200 - 100, -60, 8, green) + count(200, -60 - 100, 8, green) > 5, "no safe tape"
assert count(200, -60, 30, green) > 5, "no safe text"
assert count(0, 120, 40, bright) > 20, "no splat"
assert count(280, -220, 40, bright) > 50, "no sun"
assert count(-280, 160, 40, lambda r, g, b: r + g + b > 60) > 20, "no black hole"
print("pictures ok")
PY
for f in "$out"/*.bmp; do
  convert "$f" "${f%.bmp}.png" 2>/dev/null && cp "${f%.bmp}.png" "${QMX_PICTURES:-$work}/effects-$(basename "${f%.bmp}").png" 2>/dev/null
done
echo "weaponlab effects ok"
