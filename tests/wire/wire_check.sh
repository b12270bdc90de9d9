#!/usr/bin/env bash
# The wire check: Wireshark's ENIP/CIP dissectors read the traffic of one `qx40917 scan` and one
# `qx40917 verify` (with a short listen, so that class 1 packets go both ways) against the test
# adapter, as an independent reading of what the client sends and understands. Every frame that
# carries data must decode as ENIP (CIP and CIP I/O inside), without a malformed frame or an expert
# error. The adapter uses the standard ports 44818/2222 on an address of its own, 127.0.0.77, so
# that the dissectors need no decode-as; the capture on lo is filtered on that address.
#
#   wire_check.sh QX40917 QX_ADAPTER_SIM
#
# Needs root (capturing) and tshark/dumpcap/text2pcap (Debian tshark); without them it says so and
# exits 77, which ctest shows as skipped.
set -uo pipefail
qx=$1
sim=$2
addr=127.0.0.77
# shellcheck source=tests/wire/wire_common.sh
source "$(dirname "$0")/wire_common.sh"
wire_setup "the wire check" tshark dumpcap text2pcap

# The findings of the dissectors in a capture: frames with data that are not ENIP, malformed
# frames, expert errors. Frames to the discard port are the test's own markers; ICMP frames are
# the kernel's answers to a datagram that arrived after its socket was closed.
problems() {
  local f=$1
  local not_enip malformed errors
  not_enip=$(count "$f" '!(udp.port == 9) && !icmp && (udp || tcp.len > 0) && !enip')
  malformed=$(count "$f" '_ws.malformed')
  errors=$(count "$f" '_ws.expert.severity >= error')
  echo "$not_enip $malformed $errors"
}

# The checker itself must see a broken frame: an encapsulation header cut after 8 bytes.
printf '0000  6f 00 20 00 00 00 00 00\n' > "$work/bad.txt"
text2pcap -q -u 50000,44818 -4 $addr,$addr "$work/bad.txt" "$work/bad.pcap" >/dev/null 2>&1 ||
  fail "text2pcap could not write the test frame"
read -r a b c <<<"$(problems "$work/bad.pcap")"
[ "$b" -ge 1 ] || fail "the dissectors did not report the cut encapsulation header as malformed"

# A project whose first row is the adapter's own connection (with its electronic key) and whose
# second row names a product code the adapter does not have.
project=$work/project
mkdir -p "$project"
cat > "$project/ParGen.xml" <<'XML'
<Par_Gen><EtherNetIP_Master_IP1>127</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>0</EtherNetIP_Master_IP2><EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>1</EtherNetIP_Master_IP4><EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>0</EtherNetIP_Master_SM2><EtherNetIP_Master_SM3>0</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4><EtherNetIP_Master_GAT1>0</EtherNetIP_Master_GAT1><EtherNetIP_Master_GAT2>0</EtherNetIP_Master_GAT2><EtherNetIP_Master_GAT3>0</EtherNetIP_Master_GAT3><EtherNetIP_Master_GAT4>0</EtherNetIP_Master_GAT4><EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><EtherNetIP_Master_Port>44818</EtherNetIP_Master_Port><PROFIBUS_ID_Device>10</PROFIBUS_ID_Device><PROFINET_NB_IN>244</PROFINET_NB_IN><PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen>
XML
row() { # row ELECTRONIC_KEY MNEMONIC
  printf '<row Enable="Y" IP_Address="%s" Start_Input="0" Num_Input="16" Start_Output="0" Num_Output="8" Time_Poll="50" Instance_T_O="1" Connection_Point_T_O="100" Instance_O_T="1" Connection_Point_O_T="101" Dim_Header_T_O="Default" Dim_Header_O_T="Default" EnableElectronicKey="Y" ElectronicKey="%s" EnableDataSegment="N" DataSegment="" ResetData="N" Mnemonic="%s"/>' \
    "$addr" "$1" "$2"
}
{
  printf '<EtherNetIP_Master_Access>'
  row "35,1,12,0,86,4,2,7" "own connection"
  row "35,1,12,0,87,4,2,7" "wrong product code"
  printf '</EtherNetIP_Master_Access>'
} > "$project/EtherNetIP_Master_Rules.xml"

start_sim

# One capture of the scan and the verify; one that missed frames is taken again (at most three
# times).
scan_and_verify() {
  "$qx" scan $addr --timeout 1000 > "$work/scan.out" 2>&1
  "$qx" verify "$project" --listen 1 --json > "$work/verify.json" 2>&1
}
capture() { capture_around "$1" scan_and_verify; }
cap=$work/wire.pcapng
ok=0
for attempt in 1 2 3; do
  if capture "$cap"; then
    ok=1
    break
  fi
  echo "capture $attempt missed its markers; again"
done
[ $ok -eq 1 ] || fail "no complete capture in three attempts"

grep -q '"product_name"\|QX Test Adapter' "$work/scan.out" || fail "the scan did not list the adapter: $(cat "$work/scan.out")"
grep -q '"verdict": "accepted"' "$work/verify.json" || fail "row 1 was not accepted: $(cat "$work/verify.json")"
grep -q '"verdict": "refused"' "$work/verify.json" || fail "row 2 was not refused: $(cat "$work/verify.json")"

# What the capture must hold: the scan's ListIdentity and its reply, a session, a Forward_Open
# per row with its reply, the Forward_Close, the end of the session and class 1 packets.
frames=$(count "$cap" 'enip')
need() { # need FILTER AT_LEAST WHAT
  local n
  n=$(count "$cap" "$1")
  echo "  $3: $n"
  [ "$n" -ge "$2" ] || fail "the capture holds $n frames of $3 ($1), expected at least $2"
}
echo "ENIP frames: $frames"
need 'enip.command == 0x0063' 2 "ListIdentity request and reply"
need 'enip.command == 0x0065' 2 "RegisterSession request and reply"
need 'cip.service == 0x54 || cip.service == 0x5b' 2 "Forward_Open requests"
need 'cip.service == 0xd4 || cip.service == 0xdb' 2 "Forward_Open replies"
need 'cip.service == 0x4e' 1 "Forward_Close request"
need 'cip.service == 0xce' 1 "Forward_Close reply"
need 'enip.command == 0x0066' 1 "UnRegisterSession"
need 'udp.port == 2222 && enip.cpf.typeid == 0x00b1' 2 "class 1 packets"

read -r not_enip malformed errors <<<"$(problems "$cap")"
if [ "$not_enip" -ne 0 ] || [ "$malformed" -ne 0 ] || [ "$errors" -ne 0 ]; then
  echo "frames with data that are not ENIP: $not_enip, malformed: $malformed, expert errors: $errors" >&2
  tshark -r "$cap" -Y '(!(udp.port == 9) && !icmp && (udp || tcp.len > 0) && !enip) || _ws.malformed || _ws.expert.severity >= error' -V 2>/dev/null | tail -80 >&2
  fail "Wireshark's dissectors found faults in the traffic"
fi
echo "wire check: $frames ENIP frames, none malformed, no expert error"
