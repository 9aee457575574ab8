#!/usr/bin/env bash
# run_fuzz_target.sh TARGET CORPUS RUNS
# Replays every input of CORPUS through the fuzz target, then tries RUNS new
# inputs mutated from it (fixed seed: the same inputs on every run). Inputs
# that reach new code go to a scratch folder, removed afterwards: the
# committed corpus is only read. A crash or a broken property fails the test,
# shows the fuzzer's report and leaves the input as crash-* in the working
# folder.
set -uo pipefail
target=$1 corpus=$2 runs=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/new"
"$target" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=1024 -artifact_prefix="$PWD/" \
  "$scratch/new" "$corpus" >"$scratch/log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$scratch/log"
  exit "$status"
fi
# The corpus replayed (INITED) and the end of the new inputs (DONE).
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$scratch/log"
