#!/usr/bin/env bash
# weaponlab with pickups dropped on the first ship: coins of kinds 0-2 and
# food of kinds 1 and 8 give their points, food and bonus 8 alike on the
# server and the client; a gift of the ship's own type raises level 19 to 20
# with bonuses 3 then 4; a power-up on level 19 gives 20 with bonuses 5 and
# 3; a gift of another type keeps the level; the pickups' start velocities
# are the same on every machine; pictures of coins, food, boxes and atoms.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/weaponlab.bash"

# The laser when it is built, else the neutron gun: the levels are the same.
beam=2
"$LAB" --out "$work/probe" --weapon 2 --seconds 0.01 >/dev/null 2>&1 || beam=1

# 1. Coins and food.
lab_run "$work/loot" --weapon 0 --level 0 --fire none --seconds 2.5 \
  --drop coin:0@ship@0.2 --drop coin:1@ship@0.6 --drop coin:2@ship@1.0 --drop food:1@ship@1.4 --drop food:8@ship@1.8
python3 - "$work/loot" <<'PY' || fail "coins and food"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
for role in ("S", "C"):
    mine = [e for e in ev if e["role"] == role]
    scores = [e["score"] for e in mine if e["event"] == "score" and e["player"] == 0]
    steps = [b - a for a, b in zip(scores, scores[1:])]
    assert steps == [100, 1000, 10000, 1000, 12800], (role, scores)
    food = [e["count"] for e in mine if e["event"] == "food" and e["player"] == 0]
    assert food[-2:] == [10, 15], (role, food)
    bonus = [(e["code"], e["value"]) for e in mine if e["event"] == "bonus"]
    assert bonus == [(8, 0)], (role, bonus)
    collected = [e["class"] for e in mine if e["event"] == "collect"]
    assert len(collected) == 5, (role, collected)
    last = [e for e in mine if e["event"] == "stats" and e["at"] == "last"][0]
    assert last["coinsSpawned"] == 3 and last["coinsCollected"] == 3, last
    assert last["foodSpawned"] == 15 and last["foodCollected"] == 15, last
spawns = {r: [(e["id"], e["vx"], e["vy"]) for e in ev if e["role"] == r and e["event"] == "spawn" and "vx" in e]
          for r in ("S", "C")}
assert len(spawns["S"]) == 5 and spawns["S"] == spawns["C"], spawns
print("ok: coins and food")
PY

# 2. Gifts and power-ups on the weapon's level.
levels() {
  python3 - "$1" "$2" "$3" "$4" "$5" <<'PY'
import json, sys
out, typ, level, bonus = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
count = int(sys.argv[5])
want = [tuple(int(v) for v in b.split(":")) for b in bonus.split(",")]
ev = [json.loads(l) for l in open(out + "/trace.jsonl")]
for role in ("S", "C"):
    mine = [e for e in ev if e["role"] == role]
    weapons = [(e["type"], e["level"]) for e in mine if e["event"] == "weapon" and e["player"] == 0]
    assert weapons[-1] == (typ, level), (role, weapons)
    got = [(e["code"], e["value"]) for e in mine if e["event"] == "bonus"]
    assert got == want, (role, got)
    last = [e for e in mine if e["event"] == "stats" and e["at"] == "last"][0]
    assert last["powerupsSpawned"] == count and last["powerupsCollected"] == count, last
print("ok:", out.split("/")[-1], weapons[-1], got)
PY
}
lab_run "$work/gift" --weapon 0 --level 19 --fire none --seconds 1 --drop gift:0@ship@0.3
levels "$work/gift" 0 20 3:0,4:0 1 || fail "gift of the own type"
lab_run "$work/atom" --weapon $beam --level 19 --fire none --seconds 1 --drop powerup@ship@0.3
levels "$work/atom" $beam 20 5:20,3:0 1 || fail "power-up"
lab_run "$work/fork" --weapon $beam --level 7 --fire none --seconds 1 --drop gift:6@ship@0.3
levels "$work/fork" 6 7 4:6 1 || fail "gift of another type"

# 3. Pictures: pickups in the air, a reserved atom with its halo.
lab_run "$work/look" --weapon 0 --level 0 --fire none --seconds 1.2 --screenshots 2 \
  --drop coin:0@-200,100@0 --drop coin:1@-150,100@0 --drop coin:2@-100,100@0 --drop food:1@-50,100@0 \
  --drop food:8@0,100@0 --drop gift:2@50,200@0 --drop gift:5@100,200@0 --drop powerup@150,200@0 \
  --drop powerup:0@200,200@0
ls "$work/look"/*.bmp >/dev/null 2>&1 || fail "no pictures"
for f in "$work/look"/*.bmp; do
  convert "$f" "${f%.bmp}.png" 2>/dev/null && cp "${f%.bmp}.png" "${QMX_PICTURES:-$work}/pickups-$(basename "${f%.bmp}").png" 2>/dev/null
done
echo "PASS"
