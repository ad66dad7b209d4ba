#!/usr/bin/env bash
# weaponlab: the default weapon at every level from -1 to 21 fires the shots of
# its table on the server and the client under the same ids, at the right
# pitch, with pictures that show them; at level 20 against 12 targets every
# hit deals 200 of kind 2 and ends its shot, and the statistics match the
# trace; held for 12 s at level 0 the gun overheats and stays silent until
# the heat is full again; a recording plays back to the same spawns, hits and
# removals.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/weaponlab.bash"

# 1. Every level: the shots of the table, equal on both sides, and pictures.
lab_run "$work/levels" --weapon 0 --level -1..21 --seconds 1 --screenshots 1 --fire tap:2
python3 - "$work/levels" <<'PY' || fail "levels"
import json, math, os, sys
d = sys.argv[1]
ev = [json.loads(l) for l in open(d + "/trace.jsonl")]
D, D1 = "_35b6fc4d", "_ec96861f"
def row(l):
    if l < 0: return []
    t = {0: "D.....", 1: ".D....", 2: "D.D...", 3: "D..D..", 4: "E..D..", 5: "D..DD.", 6: "E..DD.",
         7: "D..ED.", 8: "E..ED.", 9: "D..EE."}
    r = t[l] if l < 10 else ("E..EE." if l < 20 else "E..EEE")
    out = []
    for place, c in enumerate(r):
        if c == ".": continue
        out += [D if c == "D" else D1] * (1 if place == 0 else 2)
    return out
stint = None
fired = {}
for e in ev:
    if e["event"] == "stint": stint = e["level"]; fired[stint] = {"S": [], "C": [], "pitch": []}
    elif stint is not None and e["event"] == "spawn": fired[stint][e["role"]].append((e["id"], e["class"]))
    elif stint is not None and e["event"] == "fire": fired[stint].setdefault("fires", 0); fired[stint]["fires"] += e["role"] == "S"
    elif stint is not None and e["event"] == "sound" and e["name"] == "defaultWeaponSound": fired[stint]["pitch"].append(e["pitch"])
assert sorted(fired) == list(range(-1, 22)), sorted(fired)
for level, f in fired.items():
    want = row(level)
    assert f.get("fires", 0) == 1, (level, f.get("fires"))
    assert [c for _, c in f["S"]] == want, (level, f["S"], want)
    assert f["S"] == f["C"], (level, f["S"], f["C"])
    p = -0.25 + 0.5 * min(max(level / 10, 0), 1)
    assert f["pitch"] and all(abs(x - p) < 1e-4 for x in f["pitch"]), (level, f["pitch"])
    pic = "%s/w0-l%d-1.bmp" % (d, level)
    data = open(pic, "rb").read()
    assert data[:2] == b"BM", pic
    off = int.from_bytes(data[10:14], "little")
    px = data[off:]
    assert sum(1 for i in range(0, len(px), 3) if px[i] + px[i + 1] + px[i + 2] > 60) > 200, pic + " is blank"
print("levels ok")
PY
convert "$work/levels/w0-l20-1.bmp" "$work/l20.png" 2>/dev/null && cp "$work/l20.png" "${QMX_PICTURES:-$work}/" 2>/dev/null

# 2. Level 20 against 12 targets.
lab_run "$work/targets" --weapon 0 --level 20 --seconds 3 --targets 12
python3 - "$work/targets" <<'PY' || fail "targets"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
S = [e for e in ev if e["role"] == "S"]
hits = [e for e in S if e["event"] == "hit"]
dmg = [e for e in S if e["event"] == "damage"]
assert len(hits) > 20, len(hits)
assert all(e["damage"] == 200 and e["kind"] == 2 for e in hits)
assert all(e["damage"] == 200 and e["kind"] == 2 for e in dmg) and len(dmg) == len(hits)
removed = {e["id"] for e in S if e["event"] == "remove"}
assert all(e["id"] in removed for e in hits)
last = [e for e in ev if e["event"] == "stats" and e["at"] == "last"]
for st in last:
    role = [e for e in ev if e["role"] == st["role"]]
    assert st["shotsFired"] == sum(e["event"] == "spawn" and "angle" in e for e in role), st
    assert st["shotsImpacted"] == sum(e["event"] == "hit" for e in role), st
print("targets ok:", len(hits), "hits")
PY

# 3. Held for 12 s at level 0: overheat, silence, back at full heat.
lab_run "$work/heat" --weapon 0 --level 0 --seconds 12
python3 - "$work/heat" <<'PY' || fail "overheat"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl") ]
S = [e for e in ev if e["role"] == "S"]
on = [e["t"] for e in S if e["event"] == "overheat" and e["on"]]
off = [e["t"] for e in S if e["event"] == "overheat" and not e["on"]]
assert on and off and off[0] > on[0], (on, off)
fires = [e["t"] for e in S if e["event"] == "fire"]
assert not [t for t in fires if on[0] < t < off[0]], "fired while overheated"
assert 2.7 < off[0] - on[0] < 3.1, off[0] - on[0]
assert [t for t in fires if t > off[0]], "never fired again"
print("overheat ok: %.2f s" % (off[0] - on[0]))
PY

# 4. A recording plays back to the same spawns, hits and removals.
lab_run "$work/rec" --weapon 0 --level 3,20 --seconds 2 --targets 6 --record "$work/game.rec"
"$LAB" --playback "$work/game.rec" --out "$work/play" >"$work/play.txt" 2>&1 || { cat "$work/play.txt"; fail "playback"; }
python3 - "$work/rec" "$work/play" "$work/game.rec" <<'PY' || fail "playback differs"
import json, sys
def events(d):
    ev = [json.loads(l) for l in open(d + "/trace.jsonl")]
    return [(e["event"], e.get("id"), e.get("class"), e.get("shape")) for e in ev
            if e["role"] == "C" and e["event"] in ("spawn", "hit", "remove")]
a, b = events(sys.argv[1]), events(sys.argv[2])
assert a and a == b, (len(a), len(b), next((x for x in zip(a, b) if x[0] != x[1]), None))
print("playback ok:", len(a), "events")
PY
python3 - "$work/game.rec" <<'PY' || fail "the recording lacks fireAt or hit"
import sys, subprocess
data = open(sys.argv[1], "rb").read()
assert data[:7] == b"Qmxdemo"
PY
grep -q '"event":"fire"' "$work/play/trace.jsonl" || fail "no fireAt played back"
grep -q '"event":"hit"' "$work/play/trace.jsonl" || fail "no hit played back"

# A weapon type that does not exist is refused.
"$LAB" --weapon 7 --out "$work/bad" >/dev/null 2>&1
[ $? -eq 2 ] || fail "weapon type 7 accepted"
echo "PASS"
