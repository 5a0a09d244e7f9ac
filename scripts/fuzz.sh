#!/usr/bin/env bash
# Fuzzes every libFuzzer target for a while. New inputs that crash a target are kept in its corpus folder,
# where the normal test run replays them from then on.
# With "replay" instead of a time, every target only runs its corpus once (sanitizers on) and any fault fails.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for binary in "$build"/fuzz/fuzz_*; do
  [[ -f "$binary" && -x "$binary" ]] || continue
  name=$(basename "$binary")
  name=${name#fuzz_}
  corpus="$root/fuzz/corpus/$name"
  if [[ "$seconds" == "replay" ]]; then
    echo "== replaying $name"
    log="$build/fuzz/replay-$name.log"
    if ! "$binary" -runs=0 "$corpus" > "$log" 2>&1; then
      cat "$log"
      status=1
    fi
    continue
  fi
  work="$build/fuzz/work-$name"
  mkdir -p "$corpus" "$work"
  echo "== fuzzing $name for ${seconds}s"
  # New coverage goes to the scratch folder; only crashing inputs join the committed corpus.
  "$binary" -max_total_time="$seconds" -artifact_prefix="$corpus/crash-" "$work" "$corpus" || status=1
done
exit $status
