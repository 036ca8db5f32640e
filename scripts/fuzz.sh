#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer + UBSan) in build-fuzz and runs
# each for SECONDS (default 60), two at a time, at low priority:
#
#     bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Each target starts from its committed corpus (fuzz/corpus/<target>) and regression inputs
# (fuzz/regressions/<target>); what it learns stays in build-fuzz/corpus/<target>. An input that
# makes a target fail lands in build-fuzz/findings/<target>/: fix the fault, then copy the input
# into fuzz/regressions/<target>/ under a name that says what it is, so the test suite replays it.
# The run fails, saying how many, when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths throughout: a target may change its current folder (zip_extract does).
root=$PWD
seconds=${1:-60}
shift || true
bash scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
# Every input is written out: keep the targets' scratch files in memory where there is room.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQRVN_FUZZ=ON -DQRVN_BUILD_TESTS=OFF -DQRVN_BUILD_BENCH=OFF
nice -n 10 cmake --build build-fuzz -j 2

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^qrvn_fuzz_target(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)
fi

run_one() {
  local target=$1 seconds=$2 root=$3
  local corpus=$root/build-fuzz/corpus/$target findings=$root/build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings" build-fuzz/logs
  local seeds=("$root"/fuzz/corpus/"$target")
  [ -d fuzz/regressions/"$target" ] && seeds+=("$root"/fuzz/regressions/"$target")
  local dict=()
  [ -f fuzz/dict/"$target".dict ] && dict=(-dict="$root"/fuzz/dict/"$target".dict)
  # -timeout: an input that takes 10 s is a hang; -malloc_limit_mb: one allocation of 256 MiB is
  # a fault, and so is a process of 2.5 GiB. AddressSanitizer records where each block was
  # allocated by walking frame pointers, which Debian's libraries (JsonCpp) do not keep: the
  # walk then runs into junk, every record differs, and the store of records grows without end.
  # Two frames keep it bounded; run a finding again with the default to see the whole stack.
  local start=$SECONDS status=0
  # What the target finds in this run is what counts; older findings may be fixed already.
  rm -f build-fuzz/logs/"$target".found
  touch build-fuzz/logs/"$target".start
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64:malloc_context_size=2 \
    nice -n 10 build-fuzz/fuzz/fuzz_"$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=256 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$findings"/ "${dict[@]}" \
    "$corpus" "${seeds[@]}" > build-fuzz/logs/"$target".log 2>&1 || status=$?
  local elapsed=$((SECONDS - start)) runs corpus_size found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' build-fuzz/logs/"$target".log | tail -1)
  corpus_size=$(find "$corpus" -type f | wc -l)
  found=$(find "$findings" -type f -newer build-fuzz/logs/"$target".start | wc -l)
  # A target that failed without leaving an input (it could not start, say) counts as one.
  [ "$status" -eq 0 ] || [ "$found" -gt 0 ] || found=1
  printf '%-24s %12s runs in %5ss, corpus %5d, new findings %d\n' \
    "$target" "${runs:-?}" "$elapsed" "$corpus_size" "$found"
  echo "$found" > build-fuzz/logs/"$target".found
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root"

total=0
for target in "${targets[@]}"; do
  total=$((total + $(cat build-fuzz/logs/"$target".found 2>/dev/null || echo 1)))
done
if [ "$total" -gt 0 ]; then
  echo "fuzz: $total finding(s); the inputs are in build-fuzz/findings/" >&2
  exit 1
fi
