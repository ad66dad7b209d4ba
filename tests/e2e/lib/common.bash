# Shared by the end-to-end scripts (sourced, not a test of its own).

# Waits until `file` holds `text`; false after `seconds`.
wait_for_line() {  # file, text, seconds
  for _ in $(seq 1 $(( $3 * 10 ))); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
