# Shared by the enemylab scripts (sourced): a scratch folder removed at the
# end, the data folder as the current one, and runs of the lab there.
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"
lab_workspace enemylab

# A run whose roles must agree on every compared event: its trace in
# $work/NAME.trace, its printout in $work/NAME.txt.
run() {  # name, enemylab options...
  local name="$1"
  shift
  "$LAB" --trace "$work/$name.trace" "$@" >"$work/$name.txt" 2>&1 || { cat "$work/$name.txt"; fail "enemylab $* ended with $?"; }
  tail -n 1 "$work/$name.txt" | grep -q "server and clients agree$" || { tail -n 1 "$work/$name.txt"; fail "enemylab $*: the roles differ"; }
}

# Pictures of client 1's view, one a second: the lab run with the given
# options must write at least LEAST of them, each lit (more than 2000 pixels
# brighter than the night sky); picture KEEP is kept as NAME.png.
lab_pictures() {  # name, least, keep (e.g. 0002), enemylab options...
  local name="$1" least="$2" keep="$3"
  shift 3
  "$LAB" "$@" --shots "$work/shots" --shot-every 1 >"$work/shots.txt" 2>&1 || { cat "$work/shots.txt"; fail "pictures"; }
  python3 - "$work/shots" "$least" <<'PY' || fail "pictures"
import os, sys
d, least = sys.argv[1], int(sys.argv[2])
pics = sorted(os.listdir(d))
assert len(pics) >= least, pics
for p in pics:
    data = open(os.path.join(d, p), "rb").read()
    assert data[:2] == b"BM", p
    off = int.from_bytes(data[10:14], "little")
    px = data[off:]
    assert sum(1 for i in range(0, len(px), 3) if px[i] + px[i + 1] + px[i + 2] > 60) > 2000, p + " is blank"
PY
  convert "$work/shots/$keep.bmp" "$work/$name.png" 2>/dev/null && cp "$work/$name.png" "${QMX_PICTURES:-$work}/" 2>/dev/null
  return 0
}
