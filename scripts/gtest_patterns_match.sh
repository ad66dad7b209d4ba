#!/usr/bin/env bash
# gtest_patterns_match.sh TEST_BINARY PATTERN...: fails when a gtest filter
# pattern names no test of the binary (a renamed test would otherwise drop
# out of a list silently).
set -euo pipefail
binary=$1; shift
status=0
for pattern in "$@"; do
  if ! "$binary" --gtest_list_tests --gtest_filter="$pattern" | grep -q '^  '; then
    echo "no test matches the pattern $pattern"
    status=1
  fi
done
exit $status
