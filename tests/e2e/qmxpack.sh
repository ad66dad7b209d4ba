#!/usr/bin/env bash
# qmxpack: pack, list and unpack a folder of mixed files and get the same bytes
# back; names are scrambled on disk; a hand-made archive with plain names is
# read; damaged archives and unsafe names are refused with exit status 1.
set -u
QMXPACK="$QMX_BINARY_DIR/tools/qmxpack/qmxpack"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

src="$work/src"
mkdir -p "$src/gfx/ships" "$src/sfx" "$src/empty folder"
head -c 70000 /dev/urandom >"$src/gfx/ships/big.tga"
printf '' >"$src/sfx/silence.ogg"
printf '[Skin 0]\r\nframes=4\r\n' >"$src/gfx/ships/big.ini"
printf 'x' >"$src/name with spaces.txt"
printf '\000\001\377' >"$src/binary.bin"

"$QMXPACK" pack "$work/game.dat" "$src" || fail "pack failed"
"$QMXPACK" list "$work/game.dat" >"$work/list.txt" || fail "list failed"
[ "$(wc -l <"$work/list.txt")" -eq 5 ] || fail "list shows $(wc -l <"$work/list.txt") entries, not 5"
grep -q $'^gfx/ships/big.tga\t' "$work/list.txt" || fail "relative name with forward slashes missing"
# Bodies follow the 4 + 5 x 88 = 444 bytes of count and directory, in name order.
[ "$(head -n1 "$work/list.txt" | cut -f2)" = 444 ] || fail "first body does not start at 444"
grep -q "big.tga" "$work/game.dat" && fail "a plain name shows in the archive: names are not scrambled"
"$QMXPACK" unpack "$work/game.dat" "$work/out" || fail "unpack failed"
diff -r "$src" "$work/out" >/dev/null 2>&1 || {
  # diff -r also reports the empty folder, which holds no file to store.
  rmdir "$src/empty folder"
  diff -r "$src" "$work/out" || fail "unpacked files differ"
}

# A hand-made archive with plain (unscrambled) name fields.
python3 - "$work/hand.dat" <<'PY'
import struct, sys
bodies = [(b"one.txt", b"first"), (b"dir/two.txt", b"second!")]
offset = 4 + 88 * len(bodies)
out = struct.pack("<i", len(bodies))
for name, body in bodies:
    out += name.ljust(80, b"\0") + struct.pack("<II", offset, len(body))
    offset += len(body)
out += b"".join(b for _, b in bodies)
open(sys.argv[1], "wb").write(out)
PY
"$QMXPACK" unpack "$work/hand.dat" "$work/hand" || fail "hand-made archive not read"
[ "$(cat "$work/hand/dir/two.txt")" = "second!" ] || fail "hand-made archive body wrong"

# Damaged archives: exit status 1 and a message naming the archive.
printf '\377\377\377\377' >"$work/neg.dat"
printf '\005\000\000\000' >"$work/short.dat"
python3 -c "import struct,sys; sys.stdout.buffer.write(struct.pack('<i',1)+b'a'.ljust(80,b'\0')+struct.pack('<II',92,10))" >"$work/past.dat"
python3 -c "import struct,sys; sys.stdout.buffer.write(struct.pack('<i',1)+b'../evil'.ljust(80,b'\0')+struct.pack('<II',92,1)+b'x')" >"$work/evil.dat"
check_refused() {  # command archive-name
  local out status
  out=$("$QMXPACK" "$1" "$work/$2.dat" "$work/bad-out" 2>&1 >/dev/null)
  status=$?
  [ $status -eq 1 ] || fail "$1 of $2.dat exited with $status, not 1"
  echo "$out" | grep -q "$2.dat" || fail "$1 of $2.dat did not name the archive: $out"
}
for bad in neg short past; do
  out=$("$QMXPACK" list "$work/$bad.dat" 2>&1 >/dev/null); status=$?
  [ $status -eq 1 ] || fail "list of $bad.dat exited with $status, not 1"
  echo "$out" | grep -q "$bad.dat" || fail "list of $bad.dat did not name the archive: $out"
  check_refused unpack $bad
done
"$QMXPACK" list "$work/evil.dat" >/dev/null || fail "list of an archive with an odd name failed"
check_refused unpack evil
[ -e "$work/evil" ] && fail "unpack wrote outside its folder"
"$QMXPACK" list "$work/missing.dat" 2>/dev/null && fail "missing archive accepted"
"$QMXPACK" bogus 2>/dev/null; [ $? -eq 2 ] || fail "usage error is not status 2"
echo "qmxpack: ok"
