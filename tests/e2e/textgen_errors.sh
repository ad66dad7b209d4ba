#!/bin/bash
# The text-table generator accepts the real sources and rejects malformed ones
# with a message naming the file and line.
set -u
here=$(cd "$(dirname "$0")" && pwd)
gen="$here/../../tools/textgen/textgen.py"
src="$here/../../src/language/text"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

python3 "$gen" "$work/ok.cpp" "$src" || fail "real sources rejected"
grep -q 'static const char\* const en\[TEXT_COUNT\]' "$work/ok.cpp" || fail "no English table"
grep -qF '"\x06  Back",' "$work/ok.cpp" || fail "glyph escape not kept"

# Each case: a file to break, the line appended, the expected message part.
check() {
  local file=$1 line=$2 expect=$3
  rm -rf "$work/t" && cp -r "$src" "$work/t"
  printf '%s\n' "$line" >>"$work/t/$file"
  local out
  if out=$(python3 "$gen" "$work/out.cpp" "$work/t" 2>&1); then fail "accepted: $file: $line"; fi
  grep -qF -- "$expect" <<<"$out" || fail "message for '$line': $out"
}
check fr.txt '0 "again"' "id 0 given twice"
check fr.txt '1243 "x"' "out of range"
check fr.txt '615 "bad \q"' "unknown escape"
check fr.txt '615 "nul \x00"' "would end the text"
check fr.txt '615 "a"b"' "unescaped double quote"
check fr.txt '615 no quotes' 'expected ID "TEXT"'
check fr.txt '615 "漢"' "not in code page 1252"
check ja.txt '615 "€"' "missing from the symbol file"
# English must give every id.
rm -rf "$work/t" && cp -r "$src" "$work/t"
grep -v '^1000 ' "$src/en.txt" >"$work/t/en.txt"
out=$(python3 "$gen" "$work/out.cpp" "$work/t" 2>&1) && fail "accepted incomplete English"
grep -qF "ids without English text: [1000]" <<<"$out" || fail "message: $out"
echo OK
