# Sourced by the benchmark scripts: best-of-N wall-clock timing.
# runs: how many times best_ms runs its command (the caller may change it before calling).
runs=${runs:-7}
now_ns() { date +%s%N; }
# best_ms COMMAND...: the shortest wall time of $runs runs, in milliseconds (its output and
# errors are dropped).
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(now_ns); "$@" >/dev/null 2>&1; t1=$(now_ns)
    local ms=$(( (t1 - t0) / 1000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.3f", us / 1000 }'
}
