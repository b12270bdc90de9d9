#!/usr/bin/env bash
# The scan and verify over a real network segment: two network namespaces of the test's own joined
# by a veth pair (10.231.7.1/24 for qx40917, 10.231.7.2/24 for the test adapter), so that a
# ListIdentity to the directed broadcast address, a scan of the whole /24 and a verify with a row
# whose address does not answer run as on site. Everything the test makes lives in those
# namespaces and is removed on every exit.
#
#   netns_check.sh QX40917 QX_ADAPTER_SIM
#
# Needs root and iproute2 (network namespaces); without them it says so and exits 77, which ctest
# shows as skipped.
set -uo pipefail
qx=$1
sim=$2
skip=77

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the namespace check makes network namespaces and needs root"
  exit $skip
fi
if ! command -v ip >/dev/null; then
  echo "SKIP: ip (Debian package iproute2) is missing"
  exit $skip
fi

ns_sim=qxt-sim-$$
ns_cli=qxt-cli-$$
veth_sim=qxts$$
veth_cli=qxtc$$
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  ip netns del "$ns_sim" 2>/dev/null
  ip netns del "$ns_cli" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! ip netns add "$ns_sim" 2>"$work/ns.err"; then
  echo "SKIP: no network namespace can be made here: $(cat "$work/ns.err")"
  exit $skip
fi
ip netns add "$ns_cli" || fail "ip netns add $ns_cli"
ip link add "$veth_sim" type veth peer name "$veth_cli" || fail "ip link add veth"
ip link set "$veth_sim" netns "$ns_sim" && ip link set "$veth_cli" netns "$ns_cli" || fail "moving the veth ends"
ip -n "$ns_sim" addr add 10.231.7.2/24 broadcast 10.231.7.255 dev "$veth_sim" || fail "address of $ns_sim"
ip -n "$ns_cli" addr add 10.231.7.1/24 broadcast 10.231.7.255 dev "$veth_cli" || fail "address of $ns_cli"
for ns in "$ns_sim" "$ns_cli"; do
  ip -n "$ns" link set lo up || fail "lo up in $ns"
done
ip -n "$ns_sim" link set "$veth_sim" up && ip -n "$ns_cli" link set "$veth_cli" up || fail "veth up"

# The adapter takes every address of its namespace, so that the broadcast reaches it too.
ip netns exec "$ns_sim" "$sim" --address 0.0.0.0 --port 44818 --io-port 2222 --seconds 120 > "$work/sim.out" 2>&1 &
sim_pid=$!
for ((i = 0; i < 100; i++)); do
  grep -q listening "$work/sim.out" && break
  sleep 0.1
done
grep -q listening "$work/sim.out" || fail "the adapter did not start: $(cat "$work/sim.out")"

cli() { ip netns exec "$ns_cli" "$qx" "$@"; }

# devices JSON: the addresses a scan's JSON lists, one a line
devices() { grep -o '"address": "[^"]*"' | sed 's/.*: "//; s/"$//'; }

echo "== scan --broadcast 10.231.7.255"
cli scan --broadcast 10.231.7.255 --timeout 1000 --json > "$work/broadcast.json" || fail "scan --broadcast: status $?"
cat "$work/broadcast.json"
[ "$(devices < "$work/broadcast.json")" = "10.231.7.2" ] || fail "the broadcast scan did not list exactly 10.231.7.2"
grep -q '"product_name": "QX Test Adapter"' "$work/broadcast.json" || fail "the broadcast scan lost the identity"

echo "== scan 10.231.7.0/24"
cli scan 10.231.7.0/24 --timeout 500 --json > "$work/range.json" || fail "scan of the /24: status $?"
cat "$work/range.json"
[ "$(devices < "$work/range.json")" = "10.231.7.2" ] || fail "the /24 scan did not list exactly 10.231.7.2"

echo "== verify"
project=$work/project
mkdir -p "$project"
printf '<Par_Gen><PROFINET_NB_IN>244</PROFINET_NB_IN><PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen>' > "$project/ParGen.xml"
row() { # row ADDRESS MNEMONIC
  printf '<row Enable="Y" IP_Address="%s" Start_Input="0" Num_Input="16" Start_Output="0" Num_Output="8" Time_Poll="50" Instance_T_O="1" Connection_Point_T_O="100" Instance_O_T="1" Connection_Point_O_T="101" Dim_Header_T_O="Default" Dim_Header_O_T="Default" EnableElectronicKey="Y" ElectronicKey="35,1,12,0,86,4,2,7" EnableDataSegment="N" DataSegment="" ResetData="N" Mnemonic="%s"/>' "$1" "$2"
}
{
  printf '<EtherNetIP_Master_Access>'
  row 10.231.7.2 "the adapter"
  row 10.231.7.3 "nobody there"
  printf '</EtherNetIP_Master_Access>'
} > "$project/EtherNetIP_Master_Rules.xml"
cli verify "$project" --timeout 500 --json > "$work/verify.json"
status=$?
cat "$work/verify.json"
[ $status -eq 1 ] || fail "verify with an unreachable row must end with status 1, not $status"
verdicts=$(grep -o '"verdict": "[^"]*"' "$work/verify.json" | sed 's/.*: "//; s/"$//' | tr '\n' ' ')
[ "$verdicts" = "accepted unreachable " ] || fail "verdicts: $verdicts (expected: accepted unreachable)"

# The same connection at once again: nothing was left open on the adapter.
cli verify "$project" --row 1 --timeout 500 > "$work/again.txt" || fail "the same connection again: $(cat "$work/again.txt")"
cat "$work/again.txt"

echo "== verify without a route"
# The client's namespace knows no route beyond its /24: the connect fails at once in the
# namespace, nothing is sent, and the verdict says why instead of a time-out.
noroute=$work/noroute
mkdir -p "$noroute"
cp "$project/ParGen.xml" "$noroute/"
{
  printf '<EtherNetIP_Master_Access>'
  row 10.99.0.2 "no route"
  printf '</EtherNetIP_Master_Access>'
} > "$noroute/EtherNetIP_Master_Rules.xml"
cli verify "$noroute" --timeout 500 > "$work/noroute.txt"
status=$?
cat "$work/noroute.txt"
[ $status -eq 1 ] || fail "verify without a route must end with status 1, not $status"
grep -q "no route to 10.99.0.2: the network is unreachable" "$work/noroute.txt" || fail "verify did not say that no route leads to 10.99.0.2"
echo "namespace check: broadcast and /24 scans list the adapter, verify accepts its row and finds 10.231.7.3 unreachable and no route to 10.99.0.2"
