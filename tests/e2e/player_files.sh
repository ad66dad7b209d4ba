#!/usr/bin/env bash
# The player's files with the real program: two runs leave the configuration
# record and the profiles file byte for byte as they found them, the profiles
# file is a signed header and a compressed image, and a hostile record is repaired
# (logged, in-range values written back, the hall of fame started afresh,
# installId kept, a plain copy of the file as it was kept as
# Qmxdemo.hst.damaged, the record a link into another folder that stays one)
# without ending the program. A start removes only the temporary files of
# interrupted saves (beside a linked record's file too) and of a killed
# start's folder check, never the player's own copies beside the files. A
# save that fails is logged with its reason and told to the player. Needs
# QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
fail() { echo "FAIL: $*"; [ -n "${work:-}" ] && { echo "--- log:"; cat "$work/run/Qmxdemo.log" 2>/dev/null; }; exit 1; }

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/user"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy U3_APP_DATA_PATH="$work/user"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
copy_data "$work/run"
cd "$work/run"
hst="$work/user/3.51/Qmxdemo.hst"
pro="$work/user/3.51/Qmxdemo.pro"

run_once "$work/run/Qmxdemo.log" "first run"
[ "$(stat -c %s "$hst")" -eq 932 ] || fail "Qmxdemo.hst is not 932 bytes"
cp "$hst" "$work/first.hst"
python3 - "$pro" <<'PY' || fail "Qmxdemo.pro is not a signed header and a 2312-byte image"
import struct, sys
from profiles_file import image
image = image(open(sys.argv[1], 'rb').read())
assert struct.unpack_from('<i', image, 0)[0] == -1 and image[4:12] == b'Qmxdemo\0', "image head"
PY
cp "$pro" "$work/first.pro"
# The player's own copies beside each file survive a start, those named like
# the program's temporary files too; only what a killed save left (the exact
# temporary name, its check matching its file's name) is removed, and said so.
userdir="$work/user/3.51"
copies="Qmxdemo.hst.backup Qmxdemo.pro.backup Qmxdemo.cfg.backup Qmxdemo.hst.before Qmxdemo.pro.bak Qmxdemo.hst.2024ab
        Qmxdemo.pro.tmp-backup Qmxdemo.hst.tmp-before Qmxdemo.hst.tmp-a1b2c3"
for copy in $copies; do cp "$userdir/$(echo "$copy" | cut -d. -f1-2)" "$userdir/$copy"; done
# A name of the program's form whose check is another file's.
wrong=Qmxdemo.pro$(tmpname Qmxdemo.hst 00ab12cd | cut -c12-)
cp "$pro" "$userdir/$wrong"
hsttmp=$(tmpname Qmxdemo.hst 00ab12cd)
printf 'half a save' >"$userdir/$hsttmp"
# The folder check of a start killed while it wrote its probe: a process
# that has ended (a shell that printed its own id) stands for it.
probetmp=$(tmpname ".write-test.$(sh -c 'echo $$')" 0000002a)
printf 'half a probe' >"$userdir/$probetmp"
# The record becomes a link into a synced folder, where a save through it
# was killed: only the record's own temporary file there goes.
mkdir "$work/sync"
mv "$hst" "$work/sync/record"
ln -s "$work/sync/record" "$hst"
recordtmp=$(tmpname record 0badcafe)
printf 'half a save' >"$work/sync/$recordtmp"
theirs="$(tmpname notes 0badcafe) record.tmp-latest record.tmp-Ef34Gh"
for file in $theirs; do printf 'notes' >"$work/sync/$file"; done
run_once "$work/run/Qmxdemo.log" "second run"
cmp -s "$hst" "$work/first.hst" || fail "the second run changed Qmxdemo.hst"
cmp -s "$pro" "$work/first.pro" || fail "the second run changed Qmxdemo.pro"
for copy in $copies $wrong; do
  [ -f "$userdir/$copy" ] || fail "the start removed the player's copy $copy"
done
cmp -s "$userdir/Qmxdemo.hst.backup" "$work/first.hst" || fail "Qmxdemo.hst.backup changed"
cmp -s "$userdir/Qmxdemo.pro.backup" "$work/first.pro" || fail "Qmxdemo.pro.backup changed"
cmp -s "$userdir/Qmxdemo.pro.tmp-backup" "$work/first.pro" || fail "Qmxdemo.pro.tmp-backup changed"
[ -e "$userdir/$hsttmp" ] && fail "the interrupted save's temporary file was left"
[ -e "$userdir/$probetmp" ] && fail "the interrupted folder check's probe was left"
[ -e "$work/sync/$recordtmp" ] && fail "the interrupted save's temporary file beside the linked record was left"
for file in $theirs; do
  [ -e "$work/sync/$file" ] || fail "the start removed $file, a file of the player's beside the linked record"
done
[ -L "$hst" ] || fail "the linked record is no longer a link"
removed=$(grep -c "Removed '.*', left over from " "$work/run/Qmxdemo.log")
[ "$removed" -eq 3 ] || fail "$removed files were logged as left over, not 3"
sync=$(cd "$work/sync" && pwd -P)
for line in "Removed '$hsttmp', left over from a save that was interrupted." \
            "Removed '$sync/$recordtmp', left over from a save that was interrupted." \
            "Removed '$probetmp', left over from the start-up's folder check of a process that has ended."; do
  grep -qF "$line" "$work/run/Qmxdemo.log" || fail "no log line \"$line\""
done
rm -f "$userdir"/*.backup "$userdir"/*.before "$userdir"/*.bak "$userdir/Qmxdemo.hst.2024ab" "$userdir"/*.tmp-* \
  "$work/sync"/*.tmp-*

# A hostile record: out-of-range options, a key code far out of the table,
# texts without terminators, a bad hall-of-fame difficulty, a NaN position.
python3 - "$hst" <<'PY' || fail "could not spoil the record"
import struct, sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
struct.pack_into('<i', b, 736, 0)        # maxFps
struct.pack_into('<i', b, 732, 9)        # screenResolution
struct.pack_into('<i', b, 748, 1000)     # soundVolume
struct.pack_into('<i', b, 848, 5000)     # player 1 left
b[767:799] = b'k' * 32                   # gameKeyword
b[88:104] = b'n' * 16                    # best entry's name
struct.pack_into('<i', b, 88 + 24, 77)   # its difficulty
struct.pack_into('<I', b, 840, 0x7fc00000)  # NaN in mapPosition
open(p, 'wb').write(b)
PY
cp "$hst" "$work/hostile.hst"
run_once "$work/run/Qmxdemo.log" "hostile record"
cmp -s "$hst.damaged" "$work/hostile.hst" || fail "the hostile record was not kept as Qmxdemo.hst.damaged"
# Kept as a plain copy; the link stays, and the repaired record went through it.
[ -L "$hst.damaged" ] && fail "the kept copy of the linked record is a link"
[ -L "$hst" ] || fail "the damaged linked record is no longer a link"
for line in "Option maxFps was 0, outside 25 to 400; now 25." "Option screenResolution was 9" \
            "Option soundVolume was 1000" "Key left (player 1) was 5000" "Text gameKeyword was unterminated" \
            "Hall of fame entry 1 had difficulty 77; the hall of fame starts afresh." \
            "Option mapPosition was not a finite point"; do
  grep -q "Configuration::load(): Qmxdemo.hst: $line" "$work/run/Qmxdemo.log" || fail "no log line \"$line\""
done
python3 - "$hst" "$work/first.hst" <<'PY' || fail "the written record is not repaired"
import math, struct, sys
b = open(sys.argv[1], 'rb').read()
first = open(sys.argv[2], 'rb').read()
i = lambda o: struct.unpack_from('<i', b, o)[0]
assert len(b) == 932
assert i(736) == 25 and i(732) == 3 and i(748) == 24 and i(848) == 203, "options"
assert b[798] == 0, "keyword"
assert b[88] == 0 and i(88 + 16) == 100000 and i(88 + 24) == 0, "the best entry is the fresh table's"
assert struct.unpack_from('<fff', b, 836) == (0.0, 0.0, -1.0), "mapPosition"
assert b[80:84] == first[80:84], "installId"
PY
# A profiles file that cannot be saved (a folder stands in its place): the
# save at the end fails, the log says why after the engine's last line, the
# player is told (on stderr, with no display for a box) and nothing is left
# beside it.
rm -f "$pro"
mkdir "$pro"
rm -f "$work/run/Qmxdemo.log"
"$QMXDEMO" 2>"$work/stderr" &
pid=$!
wait_for_line "$work/run/Qmxdemo.log" "Entering game loop." 60 || fail "unsaved: the game loop never started"
stop_copy_cleanly unsaved $pid "$work/run/Qmxdemo.log"
pid=
python3 - "$work/run/Qmxdemo.log" "$pro" <<'PY' || fail "unsaved: the failed save is not the log's last line"
import sys
lines = [l.split("\t", 1)[-1] for l in open(sys.argv[1], encoding="latin-1").read().splitlines()]
assert lines[-2:] == ["Kez::~Kez(): Done. Clean exit.",
                      f"ProfileManager::save(): Could not save '{sys.argv[2]}' (Is a directory); what it held before is kept."], lines[-2:]
PY
grep -q "^Qmxdemo.pro (Is a directory).$" "$work/stderr" || { cat "$work/stderr"; fail "unsaved: the player was not told"; }
[ "$(ls -A "$pro")" = "" ] || fail "unsaved: something was written into the folder"
ls "$work/user/3.51" | grep -q "tmp-" && fail "unsaved: a temporary file was left"
echo "player_files: all checks passed"
