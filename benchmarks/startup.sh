#!/usr/bin/env bash
# How long the user waits for the configurator: the whole startup_configurator process (the
# program's libraries, the application, the main window built over a program folder and shown,
# offscreen) against startup_bare, a bare Qt Widgets window built beside it. The two take turns,
# so that the load of a shared machine weighs on both alike; prints the best and the median of
# the runs of each and their ratios.
#
#   benchmarks/startup.sh [BUILD_DIR]     (default build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${QX_BENCH_RUNS:-15}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BENCHMARKS=ON -DQX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target startup_configurator startup_bare >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# elapsed MICROSECONDS of COMMAND...: one run, output discarded; with `set -e`, a failure ends it.
elapsed() {
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  t1=$EPOCHREALTIME
  echo $(( ${t1/./} - ${t0/./} ))
}

# The program folder is made on the first run; every timed run starts from it as a user's does.
"$build/benchmarks/startup_configurator" "$work" >/dev/null 2>&1
for ((i = 0; i < runs; i++)); do
  elapsed "$build/benchmarks/startup_bare" >>"$work/bare"
  elapsed "$build/benchmarks/startup_configurator" "$work" >>"$work/configurator"
done
# best FILE / median FILE: of the microseconds in FILE, one a line.
best() { sort -n "$1" | head -n 1; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
for what in best median; do
  bare=$($what "$work/bare")
  configurator=$($what "$work/configurator")
  awk -v w="$what" -v a="$configurator" -v b="$bare" -v n="$runs" \
    'BEGIN { printf "%s of %d: bare Qt Widgets window %.1f ms, configurator'"'"'s main window %.1f ms, ratio %.2f\n", w, n, b / 1000, a / 1000, a / b }'
done
