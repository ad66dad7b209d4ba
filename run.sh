#!/usr/bin/env bash
# Installs what is missing, builds the game and its stand-in data, and starts it
# from the data folder. Without a display it runs headless (offscreen video,
# dummy audio); stop that run with Ctrl+C or "qmxdemo -U3stop".
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build --target qmxdemo qmxdata_all
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display found, running headless with the offscreen video driver"
  export SDL_VIDEODRIVER=offscreen
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
fi
# A window, not the whole screen, whatever the game's "Full screen" option says;
# QMXDEMO_WINDOWED=0 ./run.sh lets that option decide.
export QMXDEMO_WINDOWED="${QMXDEMO_WINDOWED:-1}"
cd build/data
# Ctrl+C (or TERM) asks the game to close, once: -U3stop runs with both
# ignored, as does this script from then on, so a second Ctrl+C while the game
# closes neither cuts the request short nor asks again. run.sh then ends as
# an interrupted command does (130, or 143), whatever -U3stop had to say.
ask_the_game_to_close() {  # status to end with
  trap '' INT TERM
  "$OLDPWD/build/qmxdemo" -U3stop || true
  exit "$1"
}
trap 'ask_the_game_to_close 130' INT
trap 'ask_the_game_to_close 143' TERM
"../qmxdemo" "$@" &
wait $!
