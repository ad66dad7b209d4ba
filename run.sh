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
trap '"$OLDPWD/build/qmxdemo" -U3stop' INT TERM
"../qmxdemo" "$@" &
wait $!
