#!/usr/bin/env bash
# Runs one end-to-end script with a fresh, empty user data folder of its own
# (U3_APP_DATA_PATH), removed afterwards, so that no script and no tool it
# starts ever reads or changes the data folder of the user running the tests
# (a saved game there would otherwise be resumed). Scripts that need other
# folders still set their own.
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/qmx-e2e-user.XXXXXX") || exit 1
tools=$(mktemp -d "${TMPDIR:-/tmp}/qmx-e2e-bin.XXXXXX") || exit 1
trap 'rm -rf "$folder" "$tools"' EXIT
export U3_APP_DATA_PATH="$folder"

# The scripts start Python for most of their checks. Where `python3` in PATH
# is a version manager's launcher, each start costs more than the check it
# runs (over a second of CPU), so the interpreter it stands for is asked for
# once and put first in PATH for the script and everything it starts.
if interpreter=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) && [ -x "$interpreter" ]; then
  ln -s "$interpreter" "$tools/python3"
  export PATH="$tools:$PATH"
fi
# The software GL renderer rasterises in the drawing thread itself: its
# worker threads (one per core) cost more CPU in handing work over than they
# save on pictures of this size, most of all on a busy machine.
export LP_NUM_THREADS=0
bash "$@"
