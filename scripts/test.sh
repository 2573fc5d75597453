#!/usr/bin/env bash
# Checks the format, then builds and runs the whole test suite: Release (with the window tests under Xvfb),
# ASan+UBSan on the unit tests, TSan on the concurrency tests, and every fuzz target for a minute
# (side by side; any sanitizer report fails the run).
# TAMBERLO_SKIP_DEPS=1 skips the package install (for a machine that has them already).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

if [ "${TAMBERLO_SKIP_DEPS:-0}" != "1" ]; then
  bash scripts/install-deps.sh || { echo "dependency install failed"; exit 1; }
fi

passed=0
failed=0
status=0
summary=()

run_ctest() { # <preset> <ctest args...>
  local preset="$1"; shift
  local log
  log="$(mktemp)"
  (cd "build/$preset" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@") 2>&1 | tee "$log"
  count_summary "$preset" "$log" "${PIPESTATUS[0]}"
}

count_summary() { # <label> <log file> <exit code>: adds ctest's closing figures to the totals
  local preset="$1" log="$2" rc="$3"
  local line
  line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)"
  if [ -n "$line" ]; then
    local total fail
    total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
    fail="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
    passed=$((passed + total - fail))
    failed=$((failed + fail))
  elif [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
  fi
  summary+=("$preset: ${line:-no summary} (exit $rc)")
  [ "$rc" -eq 0 ] || status=1
  rm -f "$log"
}

build() { # <preset> [cmake --build args...]
  local preset="$1"; shift
  cmake --preset "$preset" -DTAMBERLO_WERROR="$werror" >/dev/null || return 1
  cmake --build --preset "$preset" --parallel "$jobs" "$@"
}

step() { # <preset> <ctest args...>: build, then test; a failed build counts as a failure
  local preset="$1"; shift
  echo "=== $preset: build"
  if build "$preset"; then
    echo "=== $preset: tests"
    run_ctest "$preset" "$@"
  else
    summary+=("$preset: build failed")
    failed=$((failed + 1))
    status=1
  fi
}

# One X server for the window tests (Mesa's software OpenGL draws into it).
xvfb_pid=""
if command -v Xvfb >/dev/null && [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 100))"
  # -noreset: by default the server resets whenever its last client leaves, and a test that connects
  # during that reset is refused.
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT

# Out-of-memory paths are tested on purpose (absurd ring sizes): let the sanitizer's allocator return null.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "=== format"
if bash scripts/check-format.sh; then
  passed=$((passed + 1))
  summary+=("format: every C++ file follows .clang-format")
else
  failed=$((failed + 1))
  summary+=("format: files deviate from .clang-format")
  status=1
fi

step release
step asan -LE 'window|fuzz'
# The editor is built here too, for its workers and jobs; the window tests stay out (Mesa is not
# built with ThreadSanitizer).
step tsan -L concurrency
# The Windows x86-64 DLL, cross-built with MinGW-w64; its tests and the host harness run under Wine.
echo "=== windows: build and tests"
windows_log="$(mktemp)"
TAMBERLO_SKIP_DEPS=1 TAMBERLO_JOBS="$jobs" bash scripts/test-windows.sh 2>&1 | tee "$windows_log"
count_summary windows "$windows_log" "${PIPESTATUS[0]}"

if compgen -G 'plugins/*/*/fuzz/*_fuzz.cpp' >/dev/null || compgen -G 'plugins/*/fuzz/*_fuzz.cpp' >/dev/null; then
  step fuzz -L fuzz
fi

echo
echo "=== Summary"
printf '%s\n' "${summary[@]}"
echo "tests: $passed passed, $failed failed"
exit "$status"
