# Shared by the enemylab scripts (sourced): a scratch folder removed at the
# end, the data folder as the current one, and runs of the lab there.
LAB="$QMX_BINARY_DIR/tools/enemylab/enemylab"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
cd "$QMX_DATA_DIR" || fail "no data folder"

# A run whose roles must agree on every compared event: its trace in
# $work/NAME.trace, its printout in $work/NAME.txt.
run() {  # name, enemylab options...
  local name="$1"
  shift
  "$LAB" --trace "$work/$name.trace" "$@" >"$work/$name.txt" 2>&1 || { cat "$work/$name.txt"; fail "enemylab $* ended with $?"; }
  tail -n 1 "$work/$name.txt" | grep -q "server and clients agree$" || { tail -n 1 "$work/$name.txt"; fail "enemylab $*: the roles differ"; }
}
