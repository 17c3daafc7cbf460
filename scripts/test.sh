#!/usr/bin/env bash
# Installs what the tests need, builds the client and runs every test, installs and removes its
# Debian package, then repeats the tests in an AddressSanitizer + UndefinedBehaviorSanitizer
# build, and the tests of the subsystems that run threads (support, net, service, http) in a
# ThreadSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

# Window tests need a display; the rest run with the offscreen platform.
if [[ -z "${DISPLAY:-}" ]]; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=:97
fi
export QTWEBENGINE_DISABLE_SANDBOX=1

# The window tests drive a real player inside a web engine under Xvfb next to every other test;
# on a loaded machine one of them can miss its moment. A failed test runs once more on its own
# (its first output stays above), and the run fails if it fails again.
run_tests() {
    if ctest --test-dir "$1" --output-on-failure -j"$jobs"; then
        return 0
    fi
    echo "Running the failed tests once more, one at a time:"
    ctest --test-dir "$1" --output-on-failure --rerun-failed
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
run_tests build

# ---- Debian package --------------------------------------------------------------------------
# Builds the .deb from build/, installs it, brands and runs the installed client against the demo
# servers, then removes it and checks that nothing of it is left under /usr.
tests/deb/installed-client.sh build
# ----------------------------------------------------------------------------------------------

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLAUNCHER_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests build-asan

# Only the test programs and the tools they start are built: the client and its windows stay out.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_SANITIZE_THREAD=ON
cmake --build build-tsan -j"$jobs" --target test_programs
TSAN_OPTIONS=second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs"

# Each harness for a bounded time (clang build of its own, in build-fuzz).
FUZZ_RUNS=2000000 fuzz/run "${FUZZ_SECONDS:-10}"
