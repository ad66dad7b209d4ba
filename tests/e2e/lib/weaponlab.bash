# Shared by the weaponlab scripts (sourced): runs of the lab in the data folder.

# One run of weaponlab writing to `out` (its trace in out/trace.jsonl, its
# printout in out.txt); any problem, or a server and client that differ,
# goes to the caller's `fail`.
lab_run() {  # out, weaponlab options...
  local out="$1"
  shift
  "$QMX_BINARY_DIR/tools/weaponlab/weaponlab" --out "$out" "$@" >"$out.txt" 2>&1 || {
    cat "$out.txt"; fail "weaponlab $* ended with $?"; }
  tail -n 1 "$out.txt"
  tail -n 1 "$out.txt" | grep -q "server and client agree$" || fail "weaponlab $*: server and client differ"
}
