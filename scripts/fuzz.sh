#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each, one after the other, from a
# scratch copy of its seed corpus (fuzz/corpus/<target>) with its dictionary (fuzz/<target>.dict),
# for 20 s unless told otherwise. Fails on any crash, leak, slow input or memory blow-up, and keeps
# the input that did it in build-fuzz/artifacts. Prints each target's closing figures.
#   scripts/fuzz.sh                                  every target, 20 s each (scripts/test.sh)
#   scripts/fuzz.sh --time 600 fuzz_device_reply     one target for ten minutes
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
if [ "${1:-}" = "--time" ]; then
  seconds=$2
  shift 2
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSERA_FUZZ=ON -DTESSERA_GUI=OFF -DTESSERA_TESTS=OFF -DTESSERA_BENCH=OFF \
  -DTESSERA_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

declare -A binaries
while IFS= read -r path; do
  binaries[$(basename "$path")]=$path
done < <(find build-fuzz -path build-fuzz/artifacts -prune -o -type f -executable -name 'fuzz_*' -print)
if [ $# -eq 0 ]; then
  mapfile -t targets < <(printf '%s\n' "${!binaries[@]}" | sort)
else
  targets=("$@")
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets were built" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  binary=${binaries[$target]:-}
  if [ -z "$binary" ]; then
    echo "fuzz: no target named $target" >&2
    exit 1
  fi
  corpus=$scratch/$target
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then
    cp fuzz/corpus/"$target"/* "$corpus"/
  fi
  options=(-max_total_time="$seconds" -rss_limit_mb=512 -timeout=10 -print_final_stats=1
           -artifact_prefix="$scratch/$target-")
  if [ -f "fuzz/$target.dict" ]; then
    options+=(-dict="fuzz/$target.dict")
  fi
  log=$scratch/$target.log
  if "$binary" "${options[@]}" "$corpus" >"$log" 2>&1; then
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)," \
      "peak $(sed -n 's/^stat::peak_rss_mb:[[:space:]]*//p' "$log") MB, no crash"
  else
    echo "$target FAILED; the end of its log:"
    tail -n 60 "$log"
    mkdir -p build-fuzz/artifacts
    find "$scratch" -maxdepth 1 -type f -name "$target-*" -exec cp {} build-fuzz/artifacts/ \;
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs are in build-fuzz/artifacts" >&2
  exit 1
fi
