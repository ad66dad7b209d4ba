#!/usr/bin/env bash
# gtest_patterns_match.sh TEST_BINARY PATTERN...: fails when a gtest filter
# pattern names no test of the binary (a renamed test would otherwise drop
# out of a list silently). The binary lists its tests once; each pattern is
# then matched here ('*' and '?' mean what they mean to gtest), so a slow
# binary (the sanitizer build's) starts once, not once per pattern.
set -euo pipefail
binary=$1; shift
listing=$("$binary" --gtest_list_tests)
names=()
suite=
while IFS= read -r line; do
  line=${line%%#*}
  line=${line%"${line##*[! ]}"}
  [ -n "$line" ] || continue
  if [[ $line == "  "* ]]; then
    names+=("$suite${line#  }")
  else
    suite=$line
  fi
done <<<"$listing"
if [ ${#names[@]} -eq 0 ]; then
  echo "$binary lists no test"
  exit 1
fi
status=0
for pattern in "$@"; do
  found=0
  for name in "${names[@]}"; do
    # Unquoted on the right: a glob, as gtest reads the filter.
    if [[ $name == $pattern ]]; then found=1; break; fi
  done
  if [ $found -eq 0 ]; then
    echo "no test matches the pattern $pattern"
    status=1
  fi
done
exit $status
