# Shared by the weaponlab scripts (sourced): a scratch folder removed at the
# end, the data folder as the current one, and runs of the lab there.
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"
lab_workspace weaponlab

# One run of weaponlab writing to `out` (its trace in out/trace.jsonl, its
# printout in out.txt); any problem, or a server and client that differ,
# goes to the caller's `fail`.
lab_run() {  # out, weaponlab options...
  local out="$1"
  shift
  "$LAB" --out "$out" "$@" >"$out.txt" 2>&1 || {
    cat "$out.txt"; fail "weaponlab $* ended with $?"; }
  tail -n 1 "$out.txt"
  tail -n 1 "$out.txt" | grep -q "server and client agree$" || fail "weaponlab $*: server and client differ"
}
