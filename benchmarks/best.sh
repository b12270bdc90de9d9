# Sourced by the benchmark scripts.
# best MICROSECONDS of COMMAND...: the fastest of $runs runs, output discarded; with `set -e` in
# the script, a command that fails ends it.
best() {
  local b=0 t0 t1 d i
  for ((i = 0; i < runs; i++)); do
    t0=$EPOCHREALTIME
    "$@" >/dev/null
    t1=$EPOCHREALTIME
    d=$(( (${t1/./} - ${t0/./}) ))
    if [ "$b" -eq 0 ] || [ "$d" -lt "$b" ]; then b=$d; fi
  done
  echo "$b"
}
