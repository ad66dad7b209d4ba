#!/usr/bin/env bash
# The data made from source must not depend on the compiler: the generated
# files of this build and of the other build (made from the same sources, as
# test.sh builds them one after the other) are the same bytes.
# Usage: same_data_in_both_builds.sh THIS_DATA_DIR OTHER_DATA_DIR
# Exits 77 (skipped) when the other build has made no data.
set -u
here=${1:?this build\'s data folder} other=${2:?the other build\'s data folder}
files=(Qmxdemo.dat Qmxdemo.cfg.static Qmxdemo.dat.Japanese Qmxdemo.dat.Korean)
if [ ! -f "$other/Qmxdemo.dat" ]; then
  echo "no data in $other: nothing to compare"
  exit 77
fi
status=0
for f in "${files[@]}"; do
  if [ ! -f "$here/$f" ]; then
    echo "missing: $here/$f"; status=1; continue
  fi
  if ! cmp -s "$here/$f" "$other/$f"; then
    echo "differs: $f ($(stat -c %s "$here/$f") bytes here, $(stat -c %s "$other/$f") bytes in $other)"
    status=1
  fi
done
[ "$status" = 0 ] && echo "the generated data is the same in both builds"
exit "$status"
