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
