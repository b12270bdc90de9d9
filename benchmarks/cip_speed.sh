#!/usr/bin/env bash
# What a user waits for on the live network, measured on loopback against the test adapter
# (qx-adapter-sim): `qx40917 scan` of a /24 where one device answers, with the default time-out and
# with --timeout 100; and `qx40917 verify` of ten rows on ten devices and of ten rows on one device,
# side by side with one row on one device. Prints the best of several runs of each (the whole
# process) and the ratios.
#
#   benchmarks/cip_speed.sh [BUILD_DIR]     (default build-bench-cip, a Release build)
#
# The adapters bind 127.0.77.10 to 127.0.77.20 (the standard ports); nothing else is contacted.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench-cip}
runs=${QX_BENCH_RUNS:-5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_GUI=OFF -DQX_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j 4 --target qx40917 qx-adapter-sim >/dev/null
qx=$build/src/cli/qx40917
sim=$build/tests/qx-adapter-sim
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_sim() { # start_sim ADDRESS [OPTION...]
  local address=$1
  shift
  "$sim" --address "$address" --port 44818 --io-port 2222 --seconds 600 "$@" > "$work/sim-$address.out" 2>&1 &
  pids+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q listening "$work/sim-$address.out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "cip_speed.sh: the adapter on $address did not start: $(cat "$work/sim-$address.out")" >&2
  exit 1
}

source benchmarks/best.sh
ms() { awk -v us="$1" 'BEGIN { printf "%.0f", us / 1000 }'; }

project() { # project DIR ADDRESS...: one row per address, each the adapter's own connection
  mkdir -p "$1"
  local dir=$1
  shift
  printf '<Par_Gen><PROFINET_NB_IN>244</PROFINET_NB_IN><PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen>' > "$dir/ParGen.xml"
  {
    printf '<EtherNetIP_Master_Access>'
    for a in "$@"; do
      printf '<row Enable="Y" IP_Address="%s" Start_Input="0" Num_Input="2" Start_Output="0" Num_Output="2" Time_Poll="50" Instance_T_O="1" Connection_Point_T_O="100" Instance_O_T="1" Connection_Point_O_T="101" Dim_Header_T_O="Default" Dim_Header_O_T="Default" EnableElectronicKey="N" ElectronicKey="" EnableDataSegment="N" DataSegment="" ResetData="N" Mnemonic="bench"/>' "$a"
    done
    printf '</EtherNetIP_Master_Access>'
  } > "$dir/EtherNetIP_Master_Rules.xml"
}

addresses=()
for n in $(seq 10 19); do addresses+=(127.0.77.$n); done
for a in "${addresses[@]}"; do start_sim "$a"; done

"$qx" scan 127.0.77.0/24 | grep -c 127.0.77 > "$work/found" || true
echo "scan of 127.0.77.0/24: $(cat "$work/found") devices answer"
scan_one=$(best "$qx" scan 127.0.77.10)
# Only the first adapter stays for the /24.
for a in "${addresses[@]:1}"; do
  last=${pids[-1]}
  kill "$last" 2>/dev/null || true
  wait "$last" 2>/dev/null || true
  unset 'pids[-1]'
done
"$qx" scan 127.0.77.0/24 | grep -c 127.0.77 > "$work/found" || true
scan_24=$(best "$qx" scan 127.0.77.0/24)
scan_24_fast=$(best "$qx" scan 127.0.77.0/24 --timeout 100)
for a in "${addresses[@]:1}"; do start_sim "$a"; done
# One adapter whose consumed assembly any number of rows may share, for ten rows on one device.
start_sim 127.0.77.30 --shared

project "$work/one" 127.0.77.10
project "$work/ten" "${addresses[@]}"
project "$work/same" $(for i in $(seq 10); do echo 127.0.77.30; done)
verify_one=$(best "$qx" verify "$work/one")
verify_ten=$(best "$qx" verify "$work/ten")
verify_same=$(best "$qx" verify "$work/same")

printf '%-58s %10s\n' "figure (best of $runs runs, whole process)" "ms"
printf '%-58s %10s\n' "scan of one address that answers" "$(ms "$scan_one")"
printf '%-58s %10s\n' "scan of 127.0.77.0/24, one device answers ($(cat "$work/found") found)" "$(ms "$scan_24")"
printf '%-58s %10s\n' "scan of 127.0.77.0/24 with --timeout 100" "$(ms "$scan_24_fast")"
printf '%-58s %10s\n' "verify of one row (one device)" "$(ms "$verify_one")"
printf '%-58s %10s\n' "verify of ten rows (ten devices)" "$(ms "$verify_ten")"
printf '%-58s %10s\n' "verify of ten rows (one device)" "$(ms "$verify_same")"
echo "ten rows on ten devices against one: $(awk -v a="$verify_ten" -v b="$verify_one" 'BEGIN { printf "%.2fx", a / b }')"
echo "ten rows on one device against one: $(awk -v a="$verify_same" -v b="$verify_one" 'BEGIN { printf "%.2fx", a / b }')"
