#!/usr/bin/env bash
# The graphics self-test of the real program, offscreen: a fresh user folder
# gets the device measured once (a copy of the test texel lands exactly, the
# texture factor works, the alpha operation is sound) and the results in its
# settings file; switched off, the test measures nothing and the calibration
# the file held stays. Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
log="$work/run/Qmxdemo.log"
fail() { echo "FAIL: $*"; echo "--- log:"; grep -a "ContextAutoConfigure" "$log" 2>/dev/null; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export U3_APP_DATA_PATH="$work/user"
mkdir -p "$work/run" "$work/user"
copy_data "$work/run"
# An English-only edition: no language question stands before the test.
printf '[Language]\r\nbMultilanguage=No\r\nsingleLanguage=0\r\n\r\n[Edition]\r\nbHoliday=No\r\n' \
  >"$work/run/Qmxdemo.cfg.static"
cd "$work/run"
cfg="$work/user/3.51/Qmxdemo.cfg"

# One run until the self-test has logged its results, then a clean stop.
run_self_test() {  # label
  run_once "$log" "$1" "ContextAutoConfigure::onExit(): bTFACTORSupport: "
}
count() { grep -c -F -- "$1" "$log"; }
has_line() { grep -qxF -- "$1"$'\r' "$cfg"; }
section_of() {  # name: the section's lines after its header, without line ends
  awk -v want="[$1]" '{ sub(/\r$/, "") } /^\[/ { on = ($0 == want); next } on && NF' "$cfg"
}

run_self_test fresh
for test in "Testing texel alignment..." "Testing TFACTOR..." "Testing broken alpha..."; do
  [ "$(count "ContextAutoConfigure::renderContents(): $test")" = 1 ] || fail "fresh: '$test' not logged once"
done
best=$(grep -a -o "ContextAutoConfigure::onExit(): Best intensity is .*" "$log" | tr -d '\r')
[[ $best =~ Best\ intensity\ is\ ([0-9.]+),\ found\ at\ texel\ adjustment\ \((-?[0-9.]+),(-?[0-9.]+)\)\.$ ]] ||
  fail "fresh: no result line ($best)"
intensity=${BASH_REMATCH[1]} ax=${BASH_REMATCH[2]} ay=${BASH_REMATCH[3]}
awk -v i="$intensity" 'BEGIN { exit !(i >= 250) }' || fail "fresh: no copy landed texel-exact (best $intensity)"
[ "$(count "ContextAutoConfigure::onExit(): bBrokenAlphaOp: false")" = 1 ] || fail "fresh: alpha reported broken"
[ "$(count "ContextAutoConfigure::onExit(): bTFACTORSupport: true")" = 1 ] || fail "fresh: no texture factor"
has_line "texelAlignment.x=$(printf '%.8f' "$ax")" || fail "fresh: texelAlignment.x is not $ax"
has_line "texelAlignment.y=$(printf '%.8f' "$ay")" || fail "fresh: texelAlignment.y is not $ay"
has_line "bTFACTORSupport=Yes" || fail "fresh: bTFACTORSupport not stored"
has_line "bBrokenAlphaOp=No" || fail "fresh: bBrokenAlphaOp not stored"
[ "$(section_of ContextAutoConfigure)" = $'bAutoConfigure=Yes\nbPauseAutoConfigure=No' ] ||
  fail "fresh: section [ContextAutoConfigure] is $(section_of ContextAutoConfigure)"

# Switched off, with a calibration of another machine in the file.
sed -i -e 's/^bAutoConfigure=.*$/bAutoConfigure=No\r/' -e 's/^texelAlignment.x=.*$/texelAlignment.x=0.25\r/' \
  -e 's/^texelAlignment.y=.*$/texelAlignment.y=-0.75\r/' "$cfg"
run_self_test off
[ "$(count "Testing")" = 0 ] || fail "off: the test ran"
[ "$(count "ContextAutoConfigure::onExit(): Best intensity is 0.000000, found at texel adjustment (0.250000,-0.750000).")" = 1 ] ||
  fail "off: the result line does not name the stored calibration"
[ "$(count "ContextAutoConfigure::onExit(): bTFACTORSupport: true")" = 1 ] || fail "off: the stored texture factor was lost"
has_line "texelAlignment.x=0.25000000" || fail "off: texelAlignment.x changed"
has_line "texelAlignment.y=-0.75000000" || fail "off: texelAlignment.y changed"
has_line "bAutoConfigure=No" || fail "off: bAutoConfigure not kept"
echo "auto_configure: all checks passed"
