#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ (fuzz/ holds
# the programs) and runs each for a few seconds, so that a harness that no
# longer builds, links or survives its first inputs fails the test command.
# FUZZ_BUILD names another build folder, FUZZ_SECONDS another run length.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD:-build-fuzz}"
seconds="${FUZZ_SECONDS:-5}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DIVR_FUZZ=ON >/dev/null
# Only the harnesses and what they link, not the whole system a second time.
cmake --build "$build" --parallel "$(nproc)" --target fuzzers

harnesses=("$build"/fuzz/*_fuzzer)
if [ ! -x "${harnesses[0]}" ]; then
  echo "fuzz: no harness was built in $build/fuzz" >&2
  exit 1
fi
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
failed=0
for harness in "${harnesses[@]}"; do
  name="$(basename "$harness")"
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  # The corpus grows from run to run; a crash leaves its input in artifacts/.
  if "$harness" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$artifacts/$name-" "$corpus" >"$build/fuzz/$name.log" 2>&1; then
    echo "fuzz: $name ran ${seconds}s: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/$name.log" | grep -o '[0-9]*$') inputs"
  else
    echo "fuzz: $name FAILED (log: $build/fuzz/$name.log)" >&2
    tail -n 40 "$build/fuzz/$name.log" >&2
    failed=1
  fi
done
exit "$failed"
