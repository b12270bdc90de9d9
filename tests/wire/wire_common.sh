# What the wire checks share, sourced by each after it has set qx, sim and addr: the skip rules,
# the work folder and its cleanup, the waits and one capture on lo around a command.

skip=77

# wire_setup WHAT TOOL...: skips (exit 77) without root or without one of the tools, then makes the
# work folder, removed at the end with every process the check started.
wire_setup() {
  local what=$1 tool
  shift
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: $what captures on lo and needs root"
    exit $skip
  fi
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (Debian package tshark)"
      exit $skip
    fi
  done
  work=$(mktemp -d)
  trap wire_cleanup EXIT
}

sim_pid=
cap_pid=
cmd_pid= # a command of the check running in the background
wire_cleanup() {
  [ -n "$cmd_pid" ] && kill "$cmd_pid" 2>/dev/null
  [ -n "$cap_pid" ] && kill "$cap_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits at most $2 tenths of a second for the file $1 to contain the text $3.
wait_for() {
  local i
  for ((i = 0; i < $2; i++)); do
    grep -q -- "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

count() { # count FILE FILTER: the frames of FILE that FILTER selects
  tshark -r "$1" -Y "$2" 2>/dev/null | wc -l
}

# start_sim ARG...: the test adapter on the standard ports of $addr, with the arguments given.
start_sim() {
  "$sim" --address "$addr" --port 44818 --io-port 2222 "$@" --seconds 120 > "$work/sim.out" 2>&1 &
  sim_pid=$!
  wait_for "$work/sim.out" 100 "listening" || fail "the adapter did not start: $(cat "$work/sim.out")"
}

# capture_around FILE COMMAND...: captures the traffic of $addr on lo into FILE while COMMAND runs.
# dumpcap reports "Capturing on" once the interface is open and the filter set; a marker datagram
# sent after that and one sent after the command must both be in the file. Returns 2 when dumpcap
# does not start, 1 when the capture missed a marker (it missed frames), 0 otherwise.
capture_around() {
  local file=$1
  shift
  rm -f "$file" "$work/dumpcap.out"
  dumpcap -i lo -f "host $addr" -w "$file" > "$work/dumpcap.out" 2>&1 &
  cap_pid=$!
  wait_for "$work/dumpcap.out" 100 "Capturing on" || return 2
  printf 'qx-wire-start' > "/dev/udp/$addr/9"
  "$@"
  # The end marker is the last frame; once dumpcap has written it, every frame before it is in.
  printf 'qx-wire-end' > "/dev/udp/$addr/9"
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(count "$file" 'data.data contains "qx-wire-end"')" -ge 1 ] && break
    sleep 0.1
  done
  kill -INT "$cap_pid"
  wait "$cap_pid" 2>/dev/null
  cap_pid=
  [ "$(count "$file" 'data.data contains "qx-wire-start"')" -ge 1 ] &&
    [ "$(count "$file" 'data.data contains "qx-wire-end"')" -ge 1 ] || return 1
}
