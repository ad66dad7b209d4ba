#!/usr/bin/env bash
# weaponlab with the ship's kit: two missiles from three presses each clear
# the screen near the centre (every target takes one 10000 of kind 0 per
# blast) and are removed; the count reads 1, then 0; each arriving ship's
# ring goes 3 s after it came. With the mine bombs switched on a mine blows
# 1 s after it was laid, where it was laid, and its recording plays back the
# same mine under the same id. The pictures are kept for a look.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/weaponlab.bash"

# 1. Two missiles, three presses, eight targets.
lab_run "$work/missiles" --fire none --missiles 2 --missile-at 1.0,1.05,3.0 --targets 8 --seconds 4 --screenshots 8
python3 - "$work/missiles" <<'PY' || fail "missiles"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
M, RING = "_e5e2cbc5", "_d42693c2"
for role in ("S", "C"):
    mine = [e for e in ev if e["role"] == role]
    spawned = [e for e in mine if e["event"] == "spawn" and e["class"] == M]
    assert len(spawned) == 2, (role, spawned)
    blasts = [e for e in mine if e["event"] == "explode"]
    assert [b["id"] for b in blasts] == [s["id"] for s in spawned], (role, blasts)
    for b in blasts:
        assert b["class"] == M and b["x"] ** 2 + b["y"] ** 2 < 64 ** 2, b
    removed = [e["id"] for e in mine if e["event"] == "remove" and e["class"] == M]
    assert removed == [s["id"] for s in spawned], (role, removed)
    counts = [e["count"] for e in mine if e["event"] == "missiles"]
    assert counts == [2, 1, 0], (role, counts)
    rings = {e["id"]: e["t"] for e in mine if e["event"] == "spawn" and e["class"] == RING}
    gone = {e["id"]: e["t"] for e in mine if e["event"] == "remove" and e["class"] == RING}
    assert len(rings) == 1 and set(gone) == set(rings), (role, rings, gone)
    for i, t in rings.items():
        assert 3.0 - 0.02 <= gone[i] - t <= 3.0 + 0.1, (role, t, gone[i])
damage = [e for e in ev if e["event"] == "damage"]
targets = sorted({d["target"] for d in damage})
assert len(targets) == 8, targets
for t in targets:
    hits = [d for d in damage if d["target"] == t]
    assert [(d["damage"], d["kind"]) for d in hits] == [(10000, 0), (10000, 0)], (t, hits)
print("missiles: 2 blasts near the centre, 8 targets hit twice, counts 2 1 0, ring lived 3 s")
PY
[ "$?" = 0 ] || exit 1
ls "$work"/missiles/*.bmp >/dev/null 2>&1 || fail "no pictures"
if [ -n "${QMX_KEEP_PICTURES:-}" ]; then mkdir -p "$QMX_KEEP_PICTURES" && cp "$work"/missiles/*.bmp "$QMX_KEEP_PICTURES"/; fi

# 2. Mines instead of missiles, recorded and played back.
lab_run "$work/mines" --fire none --missiles 1 --missile-at 0.5 --unlock mines --seconds 3 --screenshots 6 \
  --record "$work/mines.rec"
"$LAB" --out "$work/played" --playback "$work/mines.rec" >"$work/played.txt" 2>&1 || { cat "$work/played.txt"; fail "playback"; }
python3 - "$work/mines" "$work/played" <<'PY' || fail "mines"
import json, sys
MINE = "_5fbd79f8"
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
laid = [e for e in ev if e["event"] == "spawn" and e["class"] == MINE and e["role"] == "S"]
assert len(laid) == 1, laid
mine = laid[0]
blast = [e for e in ev if e["event"] == "explode" and e["role"] == "S"]
assert len(blast) == 1 and blast[0]["id"] == mine["id"] and blast[0]["class"] == MINE, blast
assert abs(blast[0]["x"] - mine["x"]) < 0.01 and abs(blast[0]["y"] - mine["y"]) < 0.01, (mine, blast)
assert 1.0 - 0.02 <= blast[0]["t"] - mine["t"] <= 1.0 + 0.02, (mine["t"], blast[0]["t"])
assert not [e for e in ev if e["event"] == "spawn" and e["class"] == "_e5e2cbc5"]
pb = [json.loads(l) for l in open(sys.argv[2] + "/trace.jsonl")]
again = [e for e in pb if e["event"] == "spawn" and e["class"] == MINE]
assert [e["id"] for e in again] == [mine["id"]], again
assert [(e["id"], e["class"]) for e in pb if e["event"] == "explode"] == [(mine["id"], MINE)]
print("mines: one mine blew 1 s after it was laid, where it was laid; the playback built and blew it too")
PY
[ "$?" = 0 ] || exit 1
echo "PASS"
