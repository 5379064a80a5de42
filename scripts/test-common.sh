# Sourced by the test scripts: the options of their builds, and the time of
# each phase, printed at the end (also when a phase failed) so that every CI
# log shows where the time went.
# VORN_TIMING_FILE collects the phases of nested scripts into one summary.

if [ -z "${VORN_TIMING_FILE:-}" ]; then
  VORN_TIMING_FILE=$(mktemp)
  export VORN_TIMING_FILE
  vorn_timing_owner=1
  vorn_timing_start=$SECONDS
  trap vorn_timing_summary EXIT
fi

# vorn_phase NAME COMMAND...: runs COMMAND and records its wall time.
vorn_phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '%s\t%d\t%d\n' "$name" $((SECONDS - start)) "$status" >>"$VORN_TIMING_FILE"
  return "$status"
}

# vorn_ctest ARGS...: ctest, and once more for the programs that failed when
# LeakSanitizer's own tracer crashed as they exited ("Tracer caught signal"):
# a fault of the sanitizer, not a leak (a leak reads "detected memory leaks"
# and fails again). The one cause seen, a garbage dynamic TLS range, is
# avoided by the tests' ASAN_OPTIONS (cmake/Vorn.cmake); this stays for any
# other.
vorn_ctest() {
  local log status=0
  log=$(mktemp)
  ctest "$@" 2>&1 | tee "$log" || status=$?
  if [ "$status" != 0 ] && grep -q "Tracer caught signal" "$log"; then
    echo "== LeakSanitizer's tracer crashed; the programs that failed run once more"
    status=0
    ctest "$@" --rerun-failed || status=$?
  fi
  rm -f "$log"
  return "$status"
}

vorn_timing_minutes() {
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# vorn_kill_tree PID: ends PID and every process below it (read from /proc:
# a bare machine may lack ps).
vorn_kill_tree() {
  local pid=$1 stat line fields
  kill -STOP "$pid" 2>/dev/null || return 0
  for stat in /proc/[0-9]*/stat; do
    read -r line <"$stat" 2>/dev/null || continue
    # State and parent follow the command name, which is in parentheses.
    read -r -a fields <<<"${line##*) }"
    if [ "${fields[1]:-}" = "$pid" ]; then
      line=${stat#/proc/}
      vorn_kill_tree "${line%/stat}"
    fi
  done
  kill -TERM "$pid" 2>/dev/null
  kill -CONT "$pid" 2>/dev/null || true
}

# vorn_timing_summary [STATUS]: prints the phases; returns STATUS (by
# default the status the script is ending with).
vorn_timing_summary() {
  local status=${1:-$?} name secs rc
  [ -n "${vorn_timing_owner:-}" ] || return "$status"
  echo
  echo "== time taken (wall, minutes:seconds)"
  while IFS=$'\t' read -r name secs rc; do
    printf '   %-28s %7s%s\n' "$name" "$(vorn_timing_minutes "$secs")" "$([ "$rc" = 0 ] || echo "  (failed)")"
  done <"$VORN_TIMING_FILE"
  printf '   %-28s %7s\n' "total" "$(vorn_timing_minutes $((SECONDS - vorn_timing_start)))"
  rm -f "$VORN_TIMING_FILE"
  return "$status"
}

# The CMake options both sanitizer builds share, chosen for the time of a
# whole run on a two-core machine:
# - everything at -Og with line tables: a quarter quicker to compile than
#   -O1, and reports still name files and lines; the software renderer at
#   -O1, as its pixel loops run for every frame a test draws;
# - the tests' own code without UBSan, whose checks double the time of
#   compiling it and belong to the code the tests exercise (ASan stays, for
#   the buffers the tests hand that code), and at -O0: a tenth quicker to
#   compile than -Og, and the tests take no longer, their time being spent
#   in the code they exercise and in the players and X servers they wait on;
# - each target's sources joined into a few compile units, so that headers
#   are read once per unit rather than once per file.
vorn_build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG"
  -DVORN_KERNEL_OPTIONS=-O1 "-DVORN_TEST_CODE_OPTIONS=-fno-sanitize=undefined;-O0" -DCMAKE_UNITY_BUILD=ON -DVORN_WERROR=ON)
