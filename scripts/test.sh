#!/usr/bin/env bash
# Installs what the tests need, builds the client and runs every test, installs and removes its
# Debian package, then repeats the tests in an AddressSanitizer + UndefinedBehaviorSanitizer
# build, the tests of the subsystems that run threads (support, net, service, http) in a
# ThreadSanitizer build, and each fuzzing harness for a bounded time. Prints the time each stage
# took and every test that passed only on its second try.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
stages=()
second_tries=()

# stage NAME COMMAND...: runs COMMAND and notes how long it took.
stage() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    stages+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}

summary() {
    echo
    echo "Time per stage:"
    printf '  %s\n' "${stages[@]}"
    if ((${#second_tries[@]})); then
        echo "Passed only on their second try (each is a fault to fix):"
        printf '  %s\n' "${second_tries[@]}"
    else
        echo "No test needed a second try."
    fi
}
trap summary EXIT

# run_tests TREE PARALLEL CTEST_ARGUMENTS...: runs the chosen tests, PARALLEL at a time; the
# failed ones run once more, one at a time (their first output stays above). A test that fails
# twice fails the run.
run_tests() {
    local tree=$1 parallel=$2
    shift 2
    if ctest --test-dir "$tree" --output-on-failure -j"$parallel" "$@"; then
        return 0
    fi
    local failed_log=$tree/Testing/Temporary/LastTestsFailed.log
    local first twice=()
    mapfile -t first < <(cut -d: -f2- "$failed_log")
    echo "Running the failed tests once more, one at a time:"
    if ! ctest --test-dir "$tree" --output-on-failure --rerun-failed "$@"; then
        mapfile -t twice < <(cut -d: -f2- "$failed_log")
    fi
    local test
    for test in "${first[@]}"; do
        if [[ " ${twice[*]} " != *" $test "* ]]; then
            second_tries+=("$tree: $test")
        fi
    done
    if ((${#twice[@]})); then
        echo "Failed twice in $tree:"
        printf '  %s\n' "${twice[@]}"
        return 1
    fi
}

stage "install packages" bash scripts/install-deps.sh

# Ninja schedules each source file as soon as what it needs is there; make keeps one target's
# files waiting for the libraries it links to, and a core idles.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

# No shared display: each window test starts an Xvfb of its own (tests/testing/own_display.py),
# the rest render offscreen, and the end-to-end tests make their own displays.
unset DISPLAY
export QTWEBENGINE_DISABLE_SANDBOX=1

stage "configure build" cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage "build build (everything)" cmake --build build -j"$jobs"
stage "tests in build (unit, process, window)" run_tests build "$jobs" -L 'unit|process|window'
# Each whole flow runs the client, its web engine, nginx and a display: one at a time.
stage "tests in build (e2e)" run_tests build 1 -L e2e

# Builds the .deb from build/, installs it, brands and runs the installed client against the demo
# servers, then removes it and checks that nothing of it is left under /usr.
stage "Debian package" tests/deb/installed-client.sh build

# Only the test programs and the tools they start are built in the sanitizer trees. The three
# whole-flow runs would only add minutes there: the same windows run in the window tests.
stage "configure build-asan" \
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLAUNCHER_SANITIZE=ON
stage "build build-asan (test programs)" cmake --build build-asan -j"$jobs" --target test_programs
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
stage "tests in build-asan (unit, process, window)" \
    run_tests build-asan "$jobs" -L 'unit|process|window'
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "configure build-tsan" \
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_SANITIZE_THREAD=ON
stage "build build-tsan (test programs)" cmake --build build-tsan -j"$jobs" --target test_programs
export TSAN_OPTIONS=second_deadlock_stack=1
stage "tests in build-tsan (unit, process)" run_tests build-tsan "$jobs" -L 'unit|process'
unset TSAN_OPTIONS

# Each harness for a bounded time (clang build of its own, in build-fuzz).
stage "fuzz (build and run)" env FUZZ_RUNS=2000000 fuzz/run "${FUZZ_SECONDS:-10}"
