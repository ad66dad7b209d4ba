# Shared by the end-to-end scripts (sourced, not a test of its own).

# Waits until `file` holds `text`; false after `seconds`.
wait_for_line() {  # file, text, seconds
  for _ in $(seq 1 $(( $3 * 10 ))); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Copies the build's generated data into `folder` (none at all is fine too).
# A log left in the data folder by a run there is not copied along, so waiting
# for a line of the new log never finds the old one.
copy_data() {  # folder
  cp -r "$QMX_DATA_DIR"/. "$1"/ 2>/dev/null || true
  rm -f "$1/Qmxdemo.log"
}
