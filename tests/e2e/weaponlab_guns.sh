#!/usr/bin/env bash
# weaponlab with the neutron, fork and gatling guns: at every level from -1 to
# 21 the first three shots of each stint match the guns' tables on the server
# and the client under the same ids, at the right pitch; at level 20 against
# 12 targets every gatling hit lies on its streak's line at the cut distance,
# the streak is removed in a later frame than its hit, and a recording plays
# the cuts back; the thick enemy laser strikes the ship with 1 of kind 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/weaponlab.bash"

# 1. Every level of the three guns, held for a second.
lab_run "$work/levels" --weapon 6,1,3 --level -1..21 --seconds 1
python3 - "$work/levels" <<'PY' || fail "levels"
import json, math, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
PI = math.pi
H = PI / 2
N, N1, N2 = "_38972a33", "_4b7c70c5", "_4b7c70c6"
F, F1 = "_60e4ec1a", "_7d826f8c"
G, G1, G2 = "_14543c6e", "_9edbca60", "_9edbca61"
def swing(c): return [-1, 0, 1, 0][c & 3]

def neutron(L, c):
    C, Fw = lambda k: [(k, 0, 0, H)], lambda k: [(k, 0, 5, H)]
    pair = lambda k, dx, dy: [(k, dx, dy, H), (k, -dx, dy, H)]
    S = lambda k: pair(k, 14, -5)
    W = lambda k: pair(k, 24, -10)
    if L < 0: return []
    if L >= 20: return Fw(N2) + S(N2) + pair(N2, 26, -10)
    if L >= 10: return Fw(N2) + S(N2) + W(N1)
    return {0: C(N), 1: C(N1), 2: pair(N, 10, -5), 3: C(N1) + S(N), 4: C(N) + S(N1), 5: C(N1) + S(N1),
            6: C(N2) + S(N1), 7: C(N1) + S(N2), 8: Fw(N2) + S(N1) + W(N), 9: Fw(N2) + S(N1) + W(N1)}[L]

def fork(L, c):
    s = swing(c)
    pair = lambda k, dx, dy, d: [(k, dx, dy, H - d), (k, -dx, dy, H + d)]
    C = lambda k: [(k, 0, 0, H)]
    I = lambda k: pair(k, 10, -5, (1 + s) * PI / 32)
    O = lambda k: pair(k, 20, -10, (1 + s) * PI / 16)
    E = lambda k: pair(k, 30, -15, (1 + s) * 3 * PI / 32)
    if L < 0: return []
    if L >= 20: return C(F1) + I(F1) + O(F1) + E(F)
    if L >= 10: return C(F1) + I(F1) + O(F1)
    return {0: [(F, 0, 0, H + s * PI / 64)], 1: pair(F, 7, 0, (1 + s) * PI / 64),
            2: C(F) + pair(F, 10, -5, (1 + s) * PI / 64), 3: C(F) + I(F), 4: C(F1) + I(F), 5: C(F) + I(F) + O(F),
            6: C(F1) + I(F) + O(F), 7: C(F) + I(F1) + O(F), 8: C(F1) + I(F1) + O(F), 9: C(F) + I(F1) + O(F1)}[L]

def gatling(L, c):
    e, s = 2 * (c & 1) - 1, swing(c)
    at = {"S": (10 * e, 10), "C": (2 * s, 10), "I-": (-(10 + 2 * e), 10), "I+": (10 + 2 * e, 10),
          "O-": (-(18 + 2 * e), -15), "O+": (18 + 2 * e, -15)}
    rows = {0: "S:G", 1: "I-:G I+:G", 2: "C:G I-:G I+:G", 3: "I-:G I+:G O-:G O+:G", 4: "I-:G1 I+:G O-:G O+:G",
            5: "I-:G1 I+:G1 O-:G O+:G", 6: "I-:G1 I+:G1 O-:G1 O+:G", 7: "I-:G1 I+:G1 O-:G1 O+:G1",
            8: "I-:G2 I+:G1 O-:G1 O+:G1", 9: "I-:G2 I+:G2 O-:G1 O+:G1", 10: "I-:G2 I+:G2 O-:G2 O+:G2",
            20: "I-:G2 I+:G2 O-:G2 O+:G2 C:G2"}
    if L < 0: return []
    row = rows[20 if L >= 20 else 10 if L >= 10 else L]
    cls = {"G": G, "G1": G1, "G2": G2}
    return [(cls[k], at[b][0], at[b][1], H) for b, k in (x.split(":") for x in row.split())]

tables = {1: neutron, 6: fork, 3: gatling}
sounds = {1: ("greenWeaponSound", lambda L: -0.25 + 0.5 * min(max(L / 10, 0), 1)),
          6: ("forkWeaponSound", lambda L: -0.25 + 0.5 * min(max(L / 10, 0), 1)),
          3: ("gatlingSound", lambda L: 0.5 * min(max(L / 5, 0), 1))}
stints = []
for e in ev:
    if e["event"] == "stint":
        stints.append({"type": e["type"], "level": e["level"], "S": [], "C": [], "pitch": []})
    elif stints and e["event"] == "fire":
        stints[-1][e["role"]].append({"x": e["x"], "y": e["y"], "shots": []})
    elif stints and e["event"] == "spawn" and stints[-1][e["role"]]:
        stints[-1][e["role"]][-1]["shots"].append(e)
    elif stints and e["event"] == "sound":
        stints[-1]["pitch"].append((e["name"], e["pitch"]))
assert len(stints) == 3 * 23, len(stints)
for st in stints:
    t, L = st["type"], st["level"]
    where = "type %d level %d" % (t, L)
    assert len(st["S"]) >= 3 and len(st["C"]) >= 3, (where, len(st["S"]), len(st["C"]))
    for c in range(3):
        want = tables[t](L, c)
        s, k = st["S"][c], st["C"][c]
        got = [(e["class"], e["x"] - s["x"], e["y"] - s["y"], e["angle"]) for e in s["shots"]]
        assert len(got) == len(want), (where, c, got, want)
        for g, w in zip(got, want):
            assert g[0] == w[0] and abs(g[1] - w[1]) < 0.05 and abs(g[2] - w[2]) < 0.05 and abs(g[3] - w[3]) < 2e-3, (where, c, g, w)
        assert [e["id"] for e in s["shots"]] == [e["id"] for e in k["shots"]], (where, c)
        assert [e["class"] for e in s["shots"]] == [e["class"] for e in k["shots"]], (where, c)
    name, pitch = sounds[t]
    p = [x for n, x in st["pitch"] if n == name]
    assert p and all(abs(x - pitch(L)) < 1e-4 for x in p), (where, p, pitch(L))
print("levels ok")
PY

# 2. The gatling at level 20 against 12 targets, recorded and played back.
lab_run "$work/targets" --weapon 3 --level 20 --seconds 3 --targets 12 --record "$work/game.rec"
python3 - "$work/targets" <<'PY' || fail "targets"
import json, math, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
S = [e for e in ev if e["role"] == "S"]
spawn = {e["id"]: e for e in S if e["event"] == "spawn"}
cut = {e["id"]: e["distance"] for e in S if e["event"] == "cut"}
removed = {e["id"]: e["frame"] for e in S if e["event"] == "remove"}
hits = [e for e in S if e["event"] == "hit"]
assert len(hits) > 20, len(hits)
for h in hits:
    sp = spawn[h["id"]]
    d = cut[h["id"]]
    a = sp["angle"]
    x, y = sp["x"] + math.cos(a) * d, sp["y"] + math.sin(a) * d
    # The point travels as 16-bit floats.
    assert abs(x - h["x"]) < 0.5 and abs(y - h["y"]) < 0.5, (h, sp, d, x, y)
    assert h["id"] in removed and removed[h["id"]] > h["frame"], (h, removed.get(h["id"]))
    assert h["damage"] in (50, 75, 125) and h["kind"] == 2, h
assert len(cut) == len(hits), (len(cut), len(hits))
print("targets ok:", len(hits), "hits")
PY
"$LAB" --playback "$work/game.rec" --out "$work/play" >"$work/play.txt" 2>&1 || { cat "$work/play.txt"; fail "playback"; }
python3 - "$work/targets" "$work/play" <<'PY' || fail "playback differs"
import json, sys
def events(d):
    ev = [json.loads(l) for l in open(d + "/trace.jsonl")]
    return [(e["event"], e.get("id"), e.get("class"), e.get("distance")) for e in ev
            if e["role"] == "C" and e["event"] in ("spawn", "cut", "hit", "remove")]
a, b = events(sys.argv[1]), events(sys.argv[2])
assert a and a == b, (len(a), len(b), next((x for x in zip(a, b) if x[0] != x[1]), None))
assert any(e[0] == "cut" for e in b), "no cut played back"
print("playback ok:", len(a), "events")
PY

# 3. The thick enemy laser at the ship.
lab_run "$work/enemy" --weapon 3 --level 0 --fire none --seconds 4 --enemy-fire thicklaser
python3 - "$work/enemy" <<'PY' || fail "enemy fire"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
S = [e for e in ev if e["role"] == "S"]
lasers = {e["id"] for e in S if e["event"] == "spawn" and e["class"] == "_4f88f772"}
assert len(lasers) >= 3, lasers
ships = {e["weapon"] for e in S if e["event"] == "weapon"}
hits = [e for e in S if e["event"] == "hit" and e["id"] in lasers]
assert hits, "the laser never struck"
assert all(e["damage"] == 1 and e["kind"] == 0 and e["shape"] != 0 for e in hits), hits
print("enemy fire ok:", len(hits), "strikes")
PY
echo "PASS"
