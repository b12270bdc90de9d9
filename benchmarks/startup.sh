#!/usr/bin/env bash
# How long the user waits for the configurator: the whole startup_configurator process (the
# program's libraries, the application, the main window built over an empty program folder and
# shown, offscreen) against startup_bare, a bare Qt Widgets window built beside it. Prints the
# best of several runs of each and their ratio.
#
#   benchmarks/startup.sh [BUILD_DIR]     (default build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${QX_BENCH_RUNS:-15}
. benchmarks/best.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BENCHMARKS=ON -DQX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target startup_configurator startup_bare >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The program folder is made on the first run; every timed run starts from it as a user's does.
"$build/benchmarks/startup_configurator" "$work" >/dev/null 2>&1
bare=$(best "$build/benchmarks/startup_bare" 2>/dev/null)
configurator=$(best "$build/benchmarks/startup_configurator" "$work" 2>/dev/null)
echo "bare Qt Widgets window: $((bare / 1000)) ms"
echo "configurator's main window: $((configurator / 1000)) ms"
awk -v a="$configurator" -v b="$bare" 'BEGIN { printf "ratio: %.2f\n", a / b }'
