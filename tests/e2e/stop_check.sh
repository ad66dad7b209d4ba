#!/usr/bin/env bash
# The scripts' stop check (ask_to_stop in lib/common.bash) against stand-ins
# of "qmxdemo -U3stop" that end with a given status and line after a given
# time: it takes "closed" (status 0, silence) and a "still runs after
# 10000 ms" that came after that wait, and refuses the same report when it
# came at once, as well as any other answer.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export U3_APP_DATA_PATH="$work/user"
copy=4242
late="qmxdemo -U3stop: the copy running for the user data folder $U3_APP_DATA_PATH/3.51/ (pid $copy)"
late+=" was asked to close but still runs after 10000 ms."

cat >"$work/standin" <<'STANDIN'
#!/usr/bin/env bash
[ "$1" = -U3stop ] || exit 9
sleep "$STANDIN_SECONDS"
[ -z "$STANDIN_SAYS" ] || echo "$STANDIN_SAYS" >&2
exit "$STANDIN_STATUS"
STANDIN
chmod +x "$work/standin"
export QMXDEMO="$work/standin"

# What ask_to_stop makes of a stand-in answer: "still_closing=0" or "=1"
# when it takes it, else its own failure line.
verdict() {  # seconds, status, line
  (
    export STANDIN_SECONDS=$1 STANDIN_STATUS=$2 STANDIN_SAYS=$3
    fail() { echo "FAIL: $*"; exit 1; }
    ask_to_stop check $copy "$work" && echo "still_closing=$still_closing"
  )
}

while IFS='|' read -r seconds status says expected; do
  case $says in
    LATE) says=$late ;;
  esac
  got=$(verdict "$seconds" "$status" "$says")
  [[ $got == $expected ]] || fail "a stand-in that ends with $status after $seconds s saying '$says': got '$got'"
done <<'TABLE'
0|0||still_closing=0
0|1|LATE|FAIL: check: -U3stop said that the copy still runs after 10000 ms, but ended after * ms
10|1|LATE|still_closing=1
0|1|qmxdemo -U3stop: no copy is running for the user data folder there.|FAIL: check: -U3stop exited with 1, saying: *
0|0|a word|FAIL: check: -U3stop exited with 0, saying: a word
TABLE
echo "stop_check: all checks passed"
