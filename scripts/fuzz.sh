#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from the seed corpus the project writes
# itself (vendrel-fuzz-seeds), and keeps what each run finds in build-asan/fuzz/corpus/<target>
# for the next run.
#
#   bash scripts/fuzz.sh [SECONDS]    seconds per target, default 60
#
# The targets are built in the asan tree (AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer around libFuzzer). Exit code 1 when any target crashed, leaked, hit undefined
# behaviour or failed one of its checks; the input that did it is kept in build-asan/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*|0) echo "usage: bash scripts/fuzz.sh [SECONDS per target, a whole number above 0]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --target fuzzers

fuzz=build-asan/fuzz
"$fuzz/vendrel-fuzz-seeds" "$fuzz/seeds"
mkdir -p "$fuzz/artifacts" "$fuzz/logs"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

status=0
total=0
for target in state preset impulse_response render_args; do
  corpus="$fuzz/corpus/$target"
  log="$fuzz/logs/$target.log"
  mkdir -p "$corpus"
  # A preset file is a state blob: both read the state's tokens.
  dict="fuzz/${target/preset/state}.dict"
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$fuzz/artifacts/$target-")
  if [ -f "$dict" ]; then options+=(-dict="$dict"); fi
  # Room for a state blob with a full 2048-sample cabinet response.
  case "$target" in state|preset) options+=(-max_len=12288) ;; esac

  result=ok
  if ! "$fuzz/vendrel_fuzz_$target" "${options[@]}" "$corpus" "$fuzz/seeds/$target" >"$log" 2>&1; then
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
