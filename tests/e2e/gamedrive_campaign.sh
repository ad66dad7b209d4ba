#!/usr/bin/env bash
# The whole campaign plays through, for one player and for two at one
# computer: gamedrive solo shoots every enemy and boss down as it arrives
# (again until it is gone), on the driven clock, from stage 0 to the end.
#   - exit status 0; every stage 0..120 starts once, in order, with the same
#     wave line on S, C (and C2); the story breaks 1 to 14 open in order;
#     the mission is won (state 15), the ending (16) and the end (18) follow;
#   - solo: the record's hall of fame has the player's entry of stage 121,
#     the profile has medals and unlocked options.
# A run that stops early says where and exits 1; --from-stage with two
# players is refused.
. "$(dirname "${BASH_SOURCE[0]}")/lib/gamedrive.bash"
make_folders solo duo early

check_run() {  # folder, roles
  python3 - "$work/$1" "$2" <<'PY' || fail "$1: the campaign's lines are not as expected"
import sys
folder, roles = sys.argv[1], set(sys.argv[2].split(","))
waves, order, stories, states = {}, [], [], []
for l in open(folder + "/out.txt"):
    f = l.split()
    if len(f) == 5 and f[1] == "wave":
        if f[0] == "S":
            order.append(int(f[2]))
        waves.setdefault(f[2], {})[f[0]] = tuple(f[2:])
    elif len(f) == 3 and f[:2] == ["S", "story"]:
        stories.append(int(f[2]))
    elif len(f) == 4 and f[:2] == ["S", "state"]:
        states.append(int(f[3]))
if order != list(range(121)):
    sys.exit(f"server wave starts: {order[:5]}...{order[-5:]} ({len(order)})")
for s, by in waves.items():
    if set(by) != roles or len(set(by.values())) != 1:
        sys.exit(f"stage {s}: {by}")
if stories != list(range(1, 15)):
    sys.exit(f"story breaks: {stories}")
if states[-3:] != [15, 16, 18] or 13 in states or 14 in states:
    sys.exit(f"last states: {states[-6:]}; game lost: {13 in states}")
PY
}

# ---- one player ----
SECONDS=0
run_in solo solo --instant-kill || fail "a solo campaign exited with $?"
check_run solo S,C
python3 - "$work/solo" <<'PY' || fail "the solo campaign's files lack the won mission"
import glob, struct, sys, zlib
folder = sys.argv[1]
record = open(glob.glob(folder + "/*/Qmxdemo.hst")[0], "rb").read()
entries = [record[88 + 64 * i: 88 + 64 * (i + 1)] for i in range(10)]
ours = [e for e in entries if e[:16].split(b"\0")[0] == b"Tester"]
if not ours:
    sys.exit("no hall-of-fame entry of Tester")
score, stage = struct.unpack_from("<ii", ours[0], 16)
if score <= 0 or stage != 121:
    sys.exit(f"hall of fame: score {score}, stage {stage}")
raw = open(glob.glob(folder + "/*/Qmxdemo.pro")[0], "rb").read()
image = zlib.decompress(raw[64:])
current = struct.unpack_from("<i", image, 68)[0]
profile = image[72 + 224 * current: 72 + 224 * (current + 1)]
medals = struct.unpack_from("<13i", profile, 120)
unlocked = profile[172:179]
if sum(medals) <= 0 or not any(unlocked):
    sys.exit(f"medals {medals}, unlocked {list(unlocked)}")
PY
echo "solo campaign: ${SECONDS} s"

# ---- two players at one computer ----
SECONDS=0
run_in duo solo --players 2 --instant-kill || fail "a two-player campaign exited with $?"
check_run duo S,C,C2
echo "two-player campaign: ${SECONDS} s"

# ---- a run that ends early: nobody shoots, the ship is lost ----
run_in early solo --from-stage 19 --until-stage 21
rc=$?
[ $rc -eq 1 ] || fail "a run lost in game over exited with $rc, not 1"
grep -q "gamedrive: stopped at stage 2[01] .*game over, before the end of stage 21" "$work/early/err.txt" ||
  fail "a run lost in game over does not say where it stopped"
run_in early solo --players 2 --from-stage 3
rc=$?
[ $rc -eq 2 ] || fail "--from-stage with two players exited with $rc, not 2"
grep -q "a two-player game always starts at stage 0" "$work/early/err.txt" || fail "--from-stage with two players is not refused clearly"
echo "gamedrive_campaign: all checks passed"
