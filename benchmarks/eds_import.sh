#!/usr/bin/env bash
# What a user waits for when importing from a large EDS file: the whole `qx40917 eds FILE
# --connection 1 --json` process on generated files of 1 MB and 10 MB (parameters, enumerations,
# a configuration assembly spread over them, a hundred connections and long comment notes, in
# proportion to the size), side by side with `wc -l` reading the same file once. Prints the best
# of several runs of each, their ratio, the growth from 1 MB to 10 MB and the peak memory
# (/usr/bin/time, package `time`).
#
#   benchmarks/eds_import.sh [BUILD_DIR]     (default build-bench, a Release build of the tool)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${QX_BENCH_RUNS:-7}
if [ ! -x /usr/bin/time ]; then
  echo "eds_import.sh: /usr/bin/time is missing (Debian package time)" >&2
  exit 1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_GUI=OFF -DQX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target qx40917 >/dev/null
tool=$build/src/cli/qx40917
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# generate MEGABYTES FILE
generate() {
  awk -v mb="$1" 'BEGIN {
    ORS = "\r\n"; target = mb * 1048576; params = 1200 * mb; members = 50 * mb; size = 0
    out("[File]"); out("        DescText = \"Generated device\";")
    out("[Device]"); out("        VendCode = 640;"); out("        ProdType = 12;")
    out("        ProdCode = 4711;"); out("        MajRev = 1;"); out("        MinRev = 2;")
    out("[Params]")
    for (p = 1; p <= params; p++) {
      real = p % 7 == 0
      out("        Param" p " =")
      out("                0,                      $ reserved, shall equal 0")
      out("                ,,                      $ Link Path Size, Link Path")
      out("                0x0000,                 $ Descriptor")
      out("                " (real ? "0xCA" : "0xC7") ",                   $ Data Type")
      out("                " (real ? "4" : "2") ",                      $ Data Size in bytes")
      out("                \"Parameter number " p "\",   $ name")
      out("                \"\",                     $ units")
      out("                \"Help text of parameter " p ", with a comma [ms]\",")
      out("                " (real ? "-1.5,1000.25,2.5" : "0,65535,7") ",   $ min, max, default")
      out("                ,,,,                    $ mult, div, base, offset scaling")
      out("                ,,,,                    $ mult, div, base, offset links")
      out("                0;                      $ decimal places")
      if (p % 5 == 0) {
        out("        Enum" p " =")
        out("                0,\"Off\",")
        out("                1,\"On\",")
        out("                2,\"Auto\";")
      }
    }
    out("[Assembly]")
    out("        Assem150 =")
    out("                \"Configuration\",")
    out("                \"\",")
    out("                ,")
    out("                0x0000,")
    out("                ,,")
    for (m = 1; m <= members; m++)
      out(m % 50 == 0 ? "                8,," : "                16,Param" (1 + (m * 39) % params) ",")
    out("                16,Param1;")
    out("[Connection Manager]")
    for (c = 1; c <= 100; c++) {
      out("        Connection" c " =")
      out("                0x04010002,             $ trigger and transport")
      out("                0x44640405,             $ point, multicast")
      out("                ,,Assem100,             $ O->T RPI, size, format")
      out("                ,,Assem101,             $ T->O RPI, size, format")
      out("                ,,                      $ config #1")
      out("                ,Assem150,              $ config #2")
      out("                \"Connection " c "\",")
      out("                \"\",")
      out(sprintf("                \"20 04 24 %02X 2C %02X 2C 64\";", 128 + c % 64, 96 + c % 64))
    }
    out("[Capacity]")
    while (size < target)
      out("        $ Note: this device keeps its configuration in non-volatile memory.")
  }
  function out(s) { print s; size += length(s) + 2 }' > "$2"
}

source benchmarks/best.sh

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

declare -A import_us
printf '%-6s %10s %12s %12s %8s %12s %10s\n' size bytes "wc -l (ms)" "import (ms)" ratio "peak (KiB)" "peak/size"
for mb in 1 10; do
  f=$work/generated-$mb.eds
  generate "$mb" "$f"
  bytes=$(stat -c %s "$f")
  "$tool" eds "$f" --connection 1 --json >/dev/null # warm the page cache
  wc -l "$f" >/dev/null
  wc_us=$(best wc -l "$f")
  imp_us=$(best "$tool" eds "$f" --connection 1 --json)
  import_us[$mb]=$imp_us
  peak=$(/usr/bin/time -f %M "$tool" eds "$f" --connection 1 --json 2>&1 >/dev/null | tail -1)
  printf '%-6s %10s %12s %12s %8s %12s %10s\n' "${mb}MB" "$bytes" "$(ms "$wc_us")" "$(ms "$imp_us")" \
    "$(awk -v a="$imp_us" -v b="$wc_us" 'BEGIN { printf "%.1fx", a / b }')" "$peak" \
    "$(awk -v p="$peak" -v s="$bytes" 'BEGIN { printf "%.2fx", p * 1024 / s }')"
done
echo "growth 1MB -> 10MB: $(awk -v a="${import_us[10]}" -v b="${import_us[1]}" 'BEGIN { printf "%.1fx", a / b }')"
