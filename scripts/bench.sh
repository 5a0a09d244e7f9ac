#!/usr/bin/env bash
# Runs every benchmark binary of a benchmark build, then times opening a 1,000,000-line file of JDK sources in the
# real program beside vim and cat (`scripts/bench.sh BUILD open` does only that). Benchmarks report; they never fail
# the run.
set -uo pipefail
build=${1:-build-bench}
[[ "${2:-}" == open ]] || for binary in "$build"/bench/bench_*; do
  [[ -x "$binary" ]] || continue
  echo "== $(basename "$binary")"
  "$binary" --benchmark_counters_tabular=true || echo "(benchmark $binary exited with $?)"
done

# The opening cost: the time from start to "Tovan: ready" with the file on the command line, minus the time
# without it, and the peak resident memory (/usr/bin/time -f %M) of each; vim (-es -u NONE +q) and cat read the
# same file. Each figure is the median of several runs, since the machine may be shared.
runs=${TOVAN_OPEN_RUNS:-5}
program="$build/bin/tovan"
sources=/usr/lib/jvm/openjdk-17/lib/src.zip
vim=$(command -v vim || command -v vim.tiny || true)
if [[ ! -x "$program" || ! -f "$sources" || -z "$vim" || ! -x /usr/bin/time ]]; then
  echo "(opening cost skipped: needs $program, $sources, vim and /usr/bin/time; run scripts/deps.sh bench)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/Large.java"
unzip -p "$sources" 'java.base/*' | head -n 1000000 > "$file"
cp -r "$(dirname "$0")/../dist" "$work/root"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Prints "milliseconds kilobytes" for one start of the program with the given arguments, each run with fresh
# per-user folders so that no earlier run's workspace is reopened.
tovan_run() {
  local run="$work/run.$RANDOM"
  mkdir -p "$run"
  local start; start=$(now_ms)
  TOVAN_ROOT="$work/root" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" QT_QPA_PLATFORM=offscreen \
    TOVAN_OUTPUT_ECHO=1 /usr/bin/time -f %M -o "$run/rss" "$program" "$@" > "$run/out" 2> "$run/err" &
  local timer=$!
  local deadline=$(( start + 120000 ))
  until grep -q "Tovan: ready" "$run/out" 2> /dev/null || (( $(now_ms) > deadline )); do sleep 0.005; done
  local ready; ready=$(now_ms)
  local child; child=$(pgrep -P "$timer")
  [[ -n "$child" ]] && kill -TERM "$child"
  wait "$timer"
  echo "$(( ready - start )) $(tail -n 1 "$run/rss")"
}

# Prints "milliseconds kilobytes" for a command that ends by itself.
timed_run() {
  local start; start=$(now_ms)
  /usr/bin/time -f %M -o "$work/rss" "$@" > /dev/null 2>&1 < /dev/null
  echo "$(( $(now_ms) - start )) $(tail -n 1 "$work/rss")"
}

repeat() {
  local results=()
  for _ in $(seq "$runs"); do results+=("$("$@")"); done
  local ms kb
  ms=$(printf '%s\n' "${results[@]}" | cut -d' ' -f1 | median)
  kb=$(printf '%s\n' "${results[@]}" | cut -d' ' -f2 | median)
  echo "$ms $kb"
}

read -r empty_ms empty_kb <<< "$(repeat tovan_run)"
read -r open_ms open_kb <<< "$(repeat tovan_run "$file")"
read -r vim_ms vim_kb <<< "$(repeat timed_run "$vim" -es -u NONE +q "$file")"
read -r cat_ms cat_kb <<< "$(repeat timed_run cat "$file")"
file_kb=$(( $(stat -c %s "$file") / 1024 ))
echo "== opening $(wc -l < "$file") lines, ${file_kb} kB (median of $runs runs)"
printf '%-28s %8s %12s\n' "" "ms" "peak kB"
printf '%-28s %8d %12d\n' "tovan without a file" "$empty_ms" "$empty_kb"
printf '%-28s %8d %12d\n' "tovan with the file" "$open_ms" "$open_kb"
printf '%-28s %8d %12d\n' "tovan opening cost" "$(( open_ms - empty_ms ))" "$(( open_kb - empty_kb ))"
printf '%-28s %8d %12d\n' "vim -es -u NONE +q" "$vim_ms" "$vim_kb"
printf '%-28s %8d %12d\n' "cat" "$cat_ms" "$cat_kb"
echo "extra memory per byte of the file: $(awk -v a="$(( open_kb - empty_kb ))" -v f="$file_kb" 'BEGIN { printf "%.2f", a / f }')"
