#!/usr/bin/env bash
# Runs one end-to-end script with a fresh, empty user data folder of its own
# (U3_APP_DATA_PATH), removed afterwards, so that no script and no tool it
# starts ever reads or changes the data folder of the user running the tests
# (a saved game there would otherwise be resumed). Scripts that need other
# folders still set their own.
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/qmx-e2e-user.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
export U3_APP_DATA_PATH="$folder"
bash "$@"
