#!/usr/bin/env bash
# Installs what is missing, builds tessera, and runs it on a sample configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

sample="${TMPDIR:-/tmp}/tessera-sample.cvx"
build/cli/tessera-cli sample "$sample"
build/cli/tessera-cli info "$sample"
echo
build/cli/tessera-cli summary "$sample"
echo
