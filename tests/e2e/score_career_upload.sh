#!/usr/bin/env bash
# The score upload and the career upload in the real program, driven by an
# input script against the web stand-in, from a user folder with one player
# ("Pilot", id 12345) whose record has the network set up and a best
# hall-of-fame entry of its own:
#   main menu, "Hall of Fame", "Upload scores", Next: one POST to
#   "/qmx/highscoreupload.php" with "HSTfile" ("Qmxdemo.hst", the 932-byte
#   record with the seeded entry); "Connected.", the reply lines and "Done."
#   once each; "Finish"; "Reset scores"; OK;
#   "Save the World", Next, "My career", "Upload career", Next: one POST to
#   "/qmx/careerupload.php" with "PROfile" (the 228-byte career record, its
#   digest verifying, the player's name and id) and "PROdiskfile" (the
#   profiles file as saved just before); "Finish".
# After the program is stopped, Qmxdemo.hst holds the reset table.
# Needs QMXDEMO, QMX_WEB_STANDIN and QMX_DATA_DIR.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
web_workspace
write_profile "$user" Pilot

# ---- seeding: the record made by a first run, then the network set up and
# a best entry of the player's own at the top of the hall of fame ----
seeding_run $'Scores taken.\r\nWell flown.'
python3 - "$user/Qmxdemo.hst" <<'PY' || fail "could not seed the record"
import struct, sys
path = sys.argv[1]
hst = bytearray(open(path, "rb").read())
entry = bytearray(64)
entry[0:6] = b"Pilot\0"
struct.pack_into("<iiii", entry, 16, 987654, 9, 2, 1700000000)
entry[32:64] = b"0123456789abcdef0123456789abcdef"
hst[88:88 + 64] = entry
open(path, "wb").write(hst)
PY
cp "$user/Qmxdemo.hst" "$work/seeded.hst"

# Hall of Fame (0, -100) on the main menu; on its page "Upload scores"
# (0, 175), "Reset scores" (256, 175), OK (0, -250). Next and Finish stand at
# (300, -250) on the upload pages. In the solo menu "My career" opens its
# panel by its title bar at (222, 164); "Upload career" is in it at (222, -50).
{
  script_opening
  script_click 0 -100 10
  script_click 0 175 10
  script_click 300 -250 0
  printf 'wait 60 > Done.\nframes 20\nclick\nframes 10\n'
  script_click 256 175 10
  script_click 0 -250 10
  printf 'type S\nframes 10\ntype N\nframes 10\n'
  script_click 222 164 10
  script_click 222 -50 10
  script_click 300 -250 0
  printf 'wait 60 > Done.\nframes 20\nclick\nframes 10\n'
} >"$work/script.txt"
run_script "uploads" "$work/script.txt"
expect_lines "score upload" "Your data will now be uploaded" "Starting..." "Connected." "Scores taken." "Well flown." \
  "Done." "Your data will now be uploaded" "Starting..." "Connected." "Scores taken." "Well flown." "Done."
# Each page showed its outcome once: two pages, two of each line.
python3 - "$log" "Connected." "Scores taken." "Well flown." "Done." <<'PY' || fail "an outcome was shown more than once"
import sys
messages = [l.rstrip("\r").split("\t", 1)[-1] for l in open(sys.argv[1], encoding="latin-1").read().split("\n")]
for line in sys.argv[2:]:
    n = messages.count("MessageViewer::addMessage(): > " + line)
    if n != 2:
        sys.exit(f"{line!r} shown {n} times over the two uploads, not once each")
PY

python3 - "$work/answer" "$user" "$lib" "$work/seeded.hst" <<'PY' || fail "the uploads are not as expected"
import hashlib, struct, sys
folder, user = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from upload_form import form, requests
import profiles_file
seeded = open(sys.argv[4], "rb").read()
sent = requests(folder)
assert len(sent) == 2, f"{len(sent)} requests instead of 2"

# The scores: the record as it was held, the seeded entry first.
line, parts = form(sent[0])
assert line == "POST /qmx/highscoreupload.php HTTP/1.1", line
assert [(n, f) for n, f, _ in parts] == [("HSTfile", "Qmxdemo.hst")], [(n, f) for n, f, _ in parts]
hst = parts[0][2]
assert len(hst) == 932, len(hst)
assert hst[88:88 + 64] == seeded[88:88 + 64], hst[88:88 + 64]
assert hst[799] == 1

# The career: the signed record of the current player, then the file.
line, parts = form(sent[1])
assert line == "POST /qmx/careerupload.php HTTP/1.1", line
assert [(n, f) for n, f, _ in parts] == [("PROfile", "Qmxdemo.pro"), ("PROdiskfile", "Qmxdemo.pro")], \
    [(n, f) for n, f, _ in parts]
record, disk = parts[0][2], parts[1][2]
assert len(record) == 228, len(record)
digest = hashlib.md5(struct.pack("<I", 0x6b2d94e1) + bytes(16) + record[16:]).digest()
assert record[0:16] == digest, "the career record's digest does not verify"
assert record[16:24] == b"Qmxdemo\0", record[16:48]
assert record[48:53] == b"3.51\0", record[48:64]
assert record[72:78] == b"Pilot\0", record[72:88]
assert struct.unpack_from("<I", record, 88)[0] == 12345
# The file sent is a whole profiles file holding the same player.
image = profiles_file.image(disk)
current = struct.unpack_from("<i", image, 68)[0]
slot = profiles_file.slot(image, current)
assert slot[0:6] == b"Pilot\0" and struct.unpack_from("<I", slot, 16)[0] == 12345
# Nothing changed the profiles after the upload: the file saved when the
# program ended is the same.
assert disk == open(user + "/Qmxdemo.pro", "rb").read(), "the file sent is not the file as saved"
PY

# ---- after quitting: the reset table in the record ----
python3 - "$user/Qmxdemo.hst" <<'PY' || fail "Qmxdemo.hst does not hold the reset table"
import struct, sys
hst = open(sys.argv[1], "rb").read()
assert len(hst) == 932, len(hst)
for i in range(10):
    e = hst[88 + 64 * i:88 + 64 * (i + 1)]
    name = e[0:16].split(b"\0")[0]
    score, stage, difficulty, date = struct.unpack_from("<iiii", e, 16)
    got = (name, score, stage, difficulty, date, e[32:36])
    want = (b"", 100000 - 10000 * i, 10 - i, 0, 0, bytes(4))
    assert got == want, f"entry {i + 1}: {got}, expected {want}"
PY

echo "score_career_upload: all checks passed"
