#!/usr/bin/env bash
# qmxdata says what went wrong and ends with a non-zero status when it cannot
# write a file or read a symbol list; without --symbols it finds the lists of
# its source tree and makes the same glyph archives as the build. Needs
# QMX_BINARY_DIR and QMX_DATA_DIR.
set -u
QMXDATA="$QMX_BINARY_DIR/tools/qmxdata/qmxdata"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
cd "$work"
mkdir -p empty dat-is-folder/Qmxdemo.dat cfg-is-folder/Qmxdemo.cfg.static

# arguments | expected status | expected stderr text (a fixed string)
while IFS='|' read -r args status text; do
  # shellcheck disable=SC2086
  "$QMXDATA" $args 2>"$work/err"
  rc=$?
  [ "$rc" -eq "$status" ] || fail "qmxdata $args: status $rc, expected $status"
  grep -qF -- "$text" "$work/err" || fail "qmxdata $args: stderr lacks \"$text\""
done <<TABLE
--sheet /nonexistent/x.png|1|qmxdata: cannot write /nonexistent/x.png: No such file or directory
--out dat-is-folder|255|Archive 'dat-is-folder/Qmxdemo.dat' could not be created: Is a directory
--out cfg-is-folder|1|qmxdata: cannot write cfg-is-folder/Qmxdemo.cfg.static: Is a directory
--out fresh --symbols empty|1|qmxdata: cannot read the symbol list empty/symbols_ja.txt: No such file or directory
--out|2|qmxdata: no value after --out
--sheet x.png --colour red|2|qmxdata: unknown argument --colour
TABLE
[ ! -e fresh ] || fail "a run that could not read its symbol lists wrote something"

# Without --symbols the lists are found: the glyph archives equal the build's.
"$QMXDATA" --out found 2>"$work/err" || fail "qmxdata --out without --symbols failed"
for name in Qmxdemo.dat.Japanese Qmxdemo.dat.Korean; do
  cmp -s "found/$name" "$QMX_DATA_DIR/$name" || fail "$name differs from the build's"
done
echo "qmxdata_errors: all checks passed"
