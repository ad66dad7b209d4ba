#!/usr/bin/env bash
# weaponlab's enemy gun firing the zig-zag and purple bolts and the green,
# red and Vesk taper beams in turn at the ship, which does not fire: every
# enemy shot has no owner on the server and the client; bolts hit the ship's
# sphere with 1 of kind 0 and are removed in that frame; every beam hit
# falls between 25 % and 75 % of its beam's life (rate 0.5: 0.5 s to 1.5 s
# after its launch), and each beam is removed 2 s after it was launched; the
# server and the client agree.
set -u
. "$(dirname "$0")/lib/weaponlab.bash"

lab_run "$work/fire" --fire none --enemy-fire zigzag,purplebolt,taperGreen,taperRed,taperVesk --seconds 12
python3 - "$work/fire" <<'PY' || fail "enemy fire"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
ZIGZAG, PURPLE = "_5c04b094", "_64be7f11"
GREEN, RED, VESK = "_3fe5e4d5", "_9464c3ff", "_21014683"
ORDER = [ZIGZAG, PURPLE, GREEN, RED, VESK]
BOLTS, BEAMS = {ZIGZAG, PURPLE}, {GREEN, RED, VESK}
FRAME = 0.015
errors = []
def check(ok, what):
    if not ok: errors.append(what)

for role in ("S", "C"):
    mine = [e for e in ev if e["role"] == role]
    spawns = [e for e in mine if e["event"] == "spawn" and e.get("class") in BOLTS | BEAMS]
    spawned = {e["id"]: e for e in spawns}
    removed = {e["id"]: e for e in mine if e["event"] == "remove" and e["id"] in spawned}
    hits = [e for e in mine if e["event"] == "hit" and e["id"] in spawned]
    # The kinds in turn, one a second, none with an owner.
    check(len(spawns) >= 10, f"{role}: only {len(spawns)} enemy shots")
    for i, e in enumerate(spawns):
        check(e["class"] == ORDER[i % 5], f"{role}: shot {i} is {e['class']}, not {ORDER[i % 5]}")
        check(e["owner"] == 0, f"{role}: shot {e['id']} has owner {e['owner']}")
        if i:
            check(e["t"] - spawns[i - 1]["t"] >= 1.0 - FRAME, f"{role}: shot {e['id']} less than a second after the last")
    bolt_hits = [h for h in hits if h["class"] in BOLTS]
    beam_hits = [h for h in hits if h["class"] in BEAMS]
    check(bolt_hits, f"{role}: no bolt hit the ship")
    check(beam_hits, f"{role}: no beam hit the ship")
    for h in hits:
        check(h["damage"] == 1 and h["kind"] == 0, f"{role}: hit {h} is not 1 of kind 0")
        check(h["target"] != 0 and h["shape"] != 0, f"{role}: hit {h} struck no ship sphere")
    # A bolt goes at its one hit, in that frame.
    for h in bolt_hits:
        r = removed.get(h["id"])
        check(r is not None and (role == "C" or r["frame"] == h["frame"]),
              f"{role}: bolt {h['id']} hit at frame {h['frame']}, removed {r and r['frame']}")
        check(sum(1 for x in bolt_hits if x["id"] == h["id"]) == 1, f"{role}: bolt {h['id']} hit more than once")
    # Beams hurt only while fully open and live 2 s.
    for h in beam_hits:
        age = h["t"] - spawned[h["id"]]["t"]
        check(0.5 - FRAME <= age <= 1.5 + FRAME, f"{role}: beam {h['id']} hit at {age:.3f} s of its 2 s")
    for i, e in spawned.items():
        if e["class"] not in BEAMS: continue
        r = removed.get(i)
        if r is None:
            check(e["t"] > ev[-1]["t"] - 2.0, f"{role}: beam {i} never removed")
            continue
        life = r["t"] - e["t"]
        slack = FRAME if role == "S" else 0.1
        check(abs(life - 2.0) <= slack, f"{role}: beam {i} lived {life:.3f} s")
# The server's hits are the client's, shot by shot.
key = lambda r: [(e["id"], e["shape"]) for e in ev if e["role"] == r and e["event"] == "hit"]
check(key("S") == key("C"), "the client's hits differ from the server's")
for e in errors[:20]: print(e)
sys.exit(1 if errors else 0)
PY
echo "weaponlab_enemy_fire: passed"
