#!/usr/bin/env bash
# The wire check of a drive: Wireshark's ENIP/CIP dissectors read the traffic of `qx40917 drive
# --run` against the test adapter (mirroring its outputs), once to its end and once ended by
# SIGTERM. In each, the O->T packets say Run while driving and Idle last (at least three Idle
# packets after the last Run), and a Forward_Close follows the last Run. The adapter uses the
# standard ports 44818/2222 on 127.0.0.78, so that the dissectors need no decode-as.
#
#   drive_wire_check.sh QX40917 QX_ADAPTER_SIM
#
# Needs root (capturing) and tshark/dumpcap; without them it says so and exits 77 (skipped).
set -uo pipefail
qx=$1
sim=$2
addr=127.0.0.78
# shellcheck source=tests/wire/wire_common.sh
source "$(dirname "$0")/wire_common.sh"
wire_setup "the drive wire check" tshark dumpcap

project=$work/project
mkdir -p "$project"
cp "$(dirname "$0")/../fixtures/projects/drive/ParGen.xml" "$project/ParGen.xml"
printf '<EtherNetIP_Master_Access><row Enable="Y" IP_Address="%s" Start_Input="0" Num_Input="32" Start_Output="0" Num_Output="32" Time_Poll="20" Instance_T_O="1" Connection_Point_T_O="100" Instance_O_T="1" Connection_Point_O_T="101" Dim_Header_T_O="Default" Dim_Header_O_T="Default" EnableElectronicKey="N" ElectronicKey="" EnableDataSegment="N" DataSegment="" ResetData="N" Mnemonic="drive"/></EtherNetIP_Master_Access>' \
  "$addr" > "$project/EtherNetIP_Master_Rules.xml"

start_sim --mirror --input-size 32 --output-size 32

# The O->T packets of a capture in order, one line each: frame number and Run (1) or Idle (0);
# and the frame numbers of the Forward_Close requests.
run_idle() { tshark -r "$1" -Y "udp.dstport == 2222 && cip.32bitheader.run_idle" -T fields -e frame.number -e cip.32bitheader.run_idle 2>/dev/null; }
closes() { tshark -r "$1" -Y 'cip.service == 0x4e' -T fields -e frame.number 2>/dev/null; }

# Judges one capture: Run packets, the last O->T packet Idle, at least three Idle after the last
# Run, and a Forward_Close after the last Run.
judge() {
  local cap=$1 what=$2
  local lines runs last_run last idle_after close
  lines=$(run_idle "$cap")
  runs=$(awk '$2 ~ /1$/' <<<"$lines" | wc -l)
  [ "$runs" -ge 3 ] || fail "$what: $runs O->T packets in Run"
  last_run=$(awk '$2 ~ /1$/ {n = $1} END {print n}' <<<"$lines")
  last=$(tail -1 <<<"$lines" | awk '{print $2}')
  idle_after=$(awk -v r="$last_run" '$1 > r && $2 !~ /1$/' <<<"$lines" | wc -l)
  close=$(closes "$cap" | awk -v r="$last_run" '$1 > r' | head -1)
  echo "  $what: $runs Run packets, $idle_after Idle after the last Run, last O->T header $last, Forward_Close frame ${close:-none}"
  [[ "$last" =~ 0$ ]] || fail "$what: the last O->T packet is not Idle"
  [ "$idle_after" -ge 3 ] || fail "$what: only $idle_after Idle packets after the last Run"
  [ -n "$close" ] || fail "$what: no Forward_Close after the last Run packet"
}

capture() { # FILE then the command to run while capturing
  capture_around "$@"
  case $? in
    0) ;;
    2) fail "dumpcap did not start" ;;
    *) fail "the capture missed its markers" ;;
  esac
}

# 1. Without --run nothing is sent.
capture "$work/norun.pcapng" "$qx" drive "$project"
# (A scan of a range by another test may ask the adapter for its identity: only a session or I/O
# counts.)
n=$(tshark -r "$work/norun.pcapng" -Y 'tcp.dstport == 44818 || udp.dstport == 2222' 2>/dev/null | wc -l)
[ "$n" -eq 0 ] || fail "drive without --run sent $n frames to the adapter's session or I/O port"
echo "  without --run: no frame"

# 2. A drive to its end.
capture "$work/drive.pcapng" "$qx" drive "$project" --run --seconds 1 --in 0:55AA55AA --json
judge "$work/drive.pcapng" "drive --seconds 1"

# 3. A drive ended by SIGTERM.
term_run() {
  "$qx" drive "$project" --run --seconds 600 --in 0:0102 > "$work/term.out" 2>&1 &
  cmd_pid=$!
  wait_for "$work/term.out" 50 "packets so far" || fail "the drive did not start: $(cat "$work/term.out")"
  kill -TERM "$cmd_pid"
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$cmd_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$cmd_pid" 2>/dev/null && fail "the drive did not end within 5 s of SIGTERM"
  wait "$cmd_pid"
  cmd_pid=
}
capture "$work/term.pcapng" term_run
judge "$work/term.pcapng" "drive ended by SIGTERM"
echo "drive wire check: Run while driving, Idle last, then Forward_Close"
