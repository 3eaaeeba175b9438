#!/usr/bin/env bash
# Installs what is missing, builds, runs the fuzz harnesses for a few seconds
# each (scripts/fuzz.sh, with clang in build-fuzz/), and runs every test in
# parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/fuzz.sh
cd build
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 300
