#!/usr/bin/env bash
# Players who join a running network game stay in step with the host.
#   gamedrive host with a player of its own (the game starts at once, the host
#   shoots enemies down as they arrive); Ann joins at once and fires from the
#   start, Bob joins once the ships fly (the players before him hold the
#   opening's weapon at its level) and fires with the gun a newcomer gets,
#   and Cat joins after the first wave started, while Bob still holds that
#   gun: a machine that took the others' weapons at another level would make
#   other shots, power-ups and bonuses and fall out of step.
#   Each is a process of its own on loopback sockets.
# For every joiner, from the first network tick at which its world is one the
# host had (within its first ticks) to its end, every world it prints (ids and
# classes of its registered objects, the 7th field of the tick lines) is one
# of the host's, in the host's order; every wave line it prints is the host's
# line of that stage; nobody drops a malformed message.
. "$(dirname "${BASH_SOURCE[0]}")/lib/gamedrive.bash"
make_folders host ann bob cat

start_host --max-players 4 --name Host --seconds 180 --end-after-leaves 3 --instant-kill

run_in ann join --server "$server" --name Ann --bind 127.0.0.2 --seconds 40 --accept-within 60 \
  --input fire@0-40 --skip-story &
annpid=$!; pids+=($annpid)
# Bob comes once the ships fly, after the opening gave the players there its
# weapon, and fires from the start with the gun a newcomer gets. He stays
# longer than Cat may take to be let in (her start on a busy machine, then at
# most 45 s of asking): he must still be there when she comes.
wait_for_host '^S ship Host .* 3$' "the ships' flight"
run_in bob join --server "$server" --name Bob --bind 127.0.0.2 --seconds 60 --accept-within 60 \
  --input fire@0-60 --skip-story &
bobpid=$!; pids+=($bobpid)
# Cat comes once the host has started its first wave.
wait_for_host '^S wave ' "its first wave"
sleep 1
run_in cat join --server "$server" --name Cat --bind 127.0.0.2 --seconds 26 --accept-within 45 --skip-story
catrc=$?
wait $bobpid; bobrc=$?
wait $annpid; annrc=$?
wait $hostpid; hostrc=$?
for who in host ann bob cat; do
  rc_var="${who}rc"
  [ "${!rc_var}" -eq 0 ] || fail "$who's exit status ${!rc_var}"
done

for f in host ann bob cat; do
  if grep -q "Dropping a malformed message" "$work/$f"/*.txt "$work/$f"/*.log "$work/$f"/*/*.log 2>/dev/null; then
    fail "$f dropped a malformed message"
  fi
done

python3 - "$work" <<'PY' || fail "a joiner's worlds or waves are not the host's"
import sys
work = sys.argv[1]

def lines(who, label):
    return [l.split() for l in open(f"{work}/{who}/out.txt") if l.startswith(label + " ")]

host_ticks = [f[6] for f in lines("host", "S") if len(f) == 7 and f[1] == "tick"]
host_waves = {f[2]: f[2:] for f in lines("host", "S") if len(f) == 5 and f[1] == "wave"}
# The host's worlds in order, each once where it repeats in a row.
order = [h for i, h in enumerate(host_ticks) if i == 0 or host_ticks[i - 1] != h]
first_at = {}
for i, h in enumerate(order):
    first_at.setdefault(h, []).append(i)

# When Cat comes, Bob holds a gun that makes shots of its own (the default
# gun, neutron, gatling or fork) at a level the host gave it before, and
# keeps it for a while, firing: otherwise the run cannot tell whether Cat
# took his gun's level.
host_ticks_ships = []
for f in lines("host", "S"):
    if f[1] == "tick":
        host_ticks_ships.append({})
    elif f[1] == "weapon" and host_ticks_ships:
        host_ticks_ships[-1][f[2]] = (int(f[3]), int(f[4]))
cat_at = next((i for i, w in enumerate(host_ticks_ships) if "Cat" in w), None)
if cat_at is None:
    sys.exit("the host never held Cat's ship")
bob_guns = {w.get("Bob") for w in host_ticks_ships[cat_at:cat_at + 20]}
if len(bob_guns) != 1 or None in bob_guns:
    sys.exit(f"Bob changed his gun or had none right after Cat came: {bob_guns}")
bob_type, bob_level = bob_guns.pop()
if bob_type not in (0, 1, 3, 6) or bob_level < 0:
    sys.exit(f"Bob held weapon type {bob_type} at level {bob_level} when Cat came")

total_ticks = 0
for who in ("ann", "bob", "cat"):
    ticks = [(int(f[4]), f[6]) for f in lines(who, "C") if len(f) == 7 and f[1] == "tick"]
    worlds = [h for n, h in ticks if n > 0]
    if not worlds:
        sys.exit(f"{who} printed no world")
    start = next((i for i, h in enumerate(worlds) if h in first_at), None)
    if start is None or start > 10:
        sys.exit(f"{who}: no world of the host's within its first ticks")
    pos = -1
    for k, h in enumerate(worlds[start:]):
        later = [i for i in first_at.get(h, []) if i >= pos]
        if not later:
            sys.exit(f"{who}: its world {h} at its tick {start + k} with a world is not the host's next")
        pos = later[0]
    total_ticks += len(worlds) - start
    waves = [f[2:] for f in lines(who, "C") if len(f) == 5 and f[1] == "wave"]
    if not waves:
        sys.exit(f"{who} printed no wave line")
    for w in waves:
        if host_waves.get(w[0]) != w:
            sys.exit(f"{who}'s wave line {w} is not the host's {host_waves.get(w[0])}")
    print(f"{who}: {len(worlds) - start} ticks and {len(waves)} waves equal to the host's")
print(f"compared {total_ticks} ticks; the host started {len(host_waves)} waves")
PY
echo "gamedrive_late_joins: all checks passed"
