#!/usr/bin/env bash
# Installs what is missing, builds everything twice (g++, and clang with
# AddressSanitizer and UndefinedBehaviorSanitizer plus the fuzz targets), runs
# each test once, in the build where it tells most (see tests/CMakeLists.txt):
# the unit tests in the sanitizer build, each end-to-end script and in-process
# scenario (label "scenario") in the normal build unless it feeds outside
# bytes to our readers; then runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
JOBS=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
# Each phase says how long it took, and the processor time (user + system) of
# the programs it ran, which a loaded machine does not stretch, so a slow one
# shows where the time goes.
# (`times` must run in this shell itself: a subshell has no children yet.)
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
phase_start=$SECONDS
phase_cpu=0
phase_done() {
  local cpu
  times >"$times_file"
  cpu=$(awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%d", s }' "$times_file")
  echo "== $1 took $((SECONDS - phase_start)) s, $((cpu - phase_cpu)) s of processor time"
  phase_start=$SECONDS
  phase_cpu=$cpu
}

echo "== normal build (g++)"
# The benchmarks run by hand, never in this script: they are not built here
# (configure with -DQMX_BENCH=ON to have them). The test binary is built here
# (g++ checks its code too) but only its scenarios run: its unit tests run in
# the sanitizer build. Its own objects are therefore compiled unoptimised, a
# quarter less compile time, while the game code the scenarios run keeps the
# build type's optimisation.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DQMX_BENCH=OFF -DQMX_UNIT_TESTS=OFF "-DQMX_TEST_OBJECT_FLAGS=-O0;-g1" >/dev/null
cmake --build build -j "$JOBS"
phase_done "normal build"
# Most of this phase is end-to-end scripts whose programs wait on each other
# and on the clock, leaving cores idle: twice as many run at once.
(cd build && ctest --output-on-failure -j $((JOBS * 2)))
phase_done "normal tests"

echo "== sanitizer build (clang, ASan+UBSan, fuzz targets)"
# A debug build (asserts on) optimised at -O1 with line tables only: the
# instrumented code runs its tests about a quarter faster and the fuzz
# targets about three times as many inputs a second as unoptimised code,
# and the reports still name file and line.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DQMX_SANITIZE=ON -DQMX_FUZZ=ON -DQMX_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
phase_done "sanitizer build"
# The leak checker's walk of dynamic TLS can trip over the blocks of the GL
# driver's threads that are still alive at exit (it then dies with "Tracer
# caught signal 11", depending on memory layout); our code keeps no heap roots
# in dynamic TLS, so that walk is switched off.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:suppressions=$PWD/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j "$JOBS")
phase_done "sanitizer tests"

echo "== fuzz targets, ${FUZZ_SECONDS}s each, $JOBS at a time"
# Each target runs on one core for its time, so as many run at once as there
# are cores; a finding prints the target's last output and fails the script
# once every running target has ended.
fuzz_one() {
  local target=$1 name=${1##*/fuzz_} corpus
  corpus=$(mktemp -d)
  cp -r fuzz/corpus/"$name"/. "$corpus"/ 2>/dev/null || true
  echo "-- $name"
  # A user folder of its own, as for every test: the user's data is never touched.
  mkdir -p "$corpus.user"
  if ! U3_APP_DATA_PATH="$corpus.user" "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$corpus" \
    >"$corpus.out" 2>&1; then
    echo "-- $name: last output"; tail -n 60 "$corpus.out"; echo "fuzz target $name found a fault"
    rm -rf "$corpus" "$corpus.user"
    return 1
  fi
  rm -rf "$corpus" "$corpus.out" "$corpus.user"
}
shopt -s nullglob
fuzz_failed=0
running=0
for target in build-asan/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  if ((running >= JOBS)); then
    wait -n || fuzz_failed=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || fuzz_failed=1
  running=$((running - 1))
done
[ "$fuzz_failed" = 0 ] || { echo "test.sh: a fuzz target found a fault"; exit 1; }
phase_done "fuzz runs"
echo "test.sh: all builds, tests and fuzz runs passed"
