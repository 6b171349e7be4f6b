#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from the seed corpus the project writes
# itself (vendrel-fuzz-seeds), and keeps what each run finds in build-asan/fuzz/corpus/<target>
# for the next run.
#
#   bash scripts/fuzz.sh [SECONDS [TARGET...]]    seconds per target (default 60), every target
#                                                 (state preset impulse_response render_args)
#                                                 unless some are named
#
# The random seed is fixed (VENDREL_FUZZ_SEED, default 1), so a run that starts from an empty
# corpus explores the same inputs in the same order on every machine, only further on a faster
# one: the short run in CI replays the beginning of the long runs made with the same seed, and
# passes or fails by the code, not by chance. Two more things keep it repeatable: the corpus is
# not re-read on a timer (-reload=0), and address-space randomisation is off where the system
# lets us (setarch -R), because the fuzzer also learns from the values compared in the code and
# some of those are pointers. A corpus kept from earlier runs starts it elsewhere;
# VENDREL_FUZZ_FRESH=1 starts from the seeds alone (in build-asan/fuzz/fresh, emptied first).
#
# The targets are built in the asan tree (AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer around libFuzzer). Exit code 1 when any target crashed, leaked, hit undefined
# behaviour or failed one of its checks; the input that did it is kept in build-asan/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: bash scripts/fuzz.sh [SECONDS per target, a whole number above 0 [TARGET...]]"
all_targets=(state preset impulse_response render_args)
seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*|0) echo "$usage" >&2; exit 2 ;;
esac
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all_targets[@]}"); fi
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $target "*) ;;
    *) echo "fuzz: no target \"$target\" (targets: ${all_targets[*]})" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done
seed="${VENDREL_FUZZ_SEED:-1}"
case "$seed" in
  ''|*[!0-9]*) echo "fuzz: VENDREL_FUZZ_SEED must be a whole number" >&2; exit 2 ;;
esac

bash scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --target fuzzers

fuzz=build-asan/fuzz
"$fuzz/vendrel-fuzz-seeds" "$fuzz/seeds"
mkdir -p "$fuzz/artifacts" "$fuzz/logs"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

# Containers may refuse to switch the randomisation off; the run is then merely not repeatable.
fixed_layout=()
if setarch -R true 2>/dev/null; then fixed_layout=(setarch -R); fi

# The targets run side by side, as many at a time as there are processors: each is one
# single-threaded process with its own corpus, log and seed, so running them together changes
# nothing of what each one explores in its seconds, and the stage takes a fraction of the time.
fuzz_one() {
  local target=$1 corpus log dict options
  if [ "${VENDREL_FUZZ_FRESH:-0}" = 1 ]; then
    corpus="$fuzz/fresh/$target"
    rm -rf "$corpus"
  else
    corpus="$fuzz/corpus/$target"
  fi
  log="$fuzz/logs/$target.log"
  mkdir -p "$corpus"
  # A preset file is a state blob: both read the state's tokens.
  dict="fuzz/${target/preset/state}.dict"
  # An input slower than a minute counts as a hang. The slowest found so far were files whose
  # metadata chunks claimed far more than they held (seconds unsanitized, over a minute under the
  # sanitizers); the import now refuses those before the framework's reader sees them.
  options=(-seed="$seed" -reload=0 -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$fuzz/artifacts/$target-")
  if [ -f "$dict" ]; then options+=(-dict="$dict"); fi
  # Room for a state blob with a full 2048-sample cabinet response.
  case "$target" in state|preset) options+=(-max_len=12288) ;; esac

  "${fixed_layout[@]}" "$fuzz/vendrel_fuzz_$target" "${options[@]}" "$corpus" "$fuzz/seeds/$target" >"$log" 2>&1
}

parallel="${VENDREL_FUZZ_JOBS:-$(nproc)}"
declare -A pid_of
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$target" &
  pid_of[$target]=$!
done

status=0
total=0
for target in "${targets[@]}"; do
  corpus="$fuzz/corpus/$target"
  if [ "${VENDREL_FUZZ_FRESH:-0}" = 1 ]; then corpus="$fuzz/fresh/$target"; fi
  log="$fuzz/logs/$target.log"
  result=ok
  if ! wait "${pid_of[$target]}"; then
    result=FAILED
    status=1
    tail -n 60 "$log"
  fi

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=${runs:-0}
  total=$((total + runs))
  inputs=$(find "$corpus" -type f | wc -l)
  echo "fuzz: $target: $runs executions in ${seconds} s ($((runs / seconds))/s), corpus $inputs inputs: $result"
done

echo "fuzz: $total executions in all"
exit $status
