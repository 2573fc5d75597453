#!/usr/bin/env bash
# Cross-builds the Windows x86-64 configuration (preset "windows": the DLL, the unit tests and the
# host harness as Windows programs), checks the DLL's export and import tables, and runs the tests
# under Wine in a fresh prefix inside the build folder (no display needed).
# TAMBERLO_SKIP_DEPS=1 skips the package install; TAMBERLO_JOBS sets the parallelism (default 4).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${TAMBERLO_JOBS:-4}"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

if [ "${TAMBERLO_SKIP_DEPS:-0}" != "1" ]; then
  bash scripts/install-deps.sh
fi

build_dir="$root/build/windows"
echo "=== windows: build"
cmake --preset windows -DTAMBERLO_WERROR="$werror" >/dev/null
cmake --build --preset windows --parallel "$jobs"

echo "=== windows: export and import tables"
dll="$build_dir/Tamberlo.clap"
table="$(x86_64-w64-mingw32-objdump -p "$dll")"
# The names after "[Ordinal/Name Pointer] Table" up to the next blank line are the exports.
exports="$(awk '/^\[Ordinal\/Name Pointer\] Table/{on=1; next} on && NF==0{exit} on{print $NF}' <<<"$table")"
if [ "$exports" != "clap_entry" ]; then
  echo "Tamberlo.clap must export clap_entry alone; it exports:"; echo "$exports"; exit 1
fi
imports="$(awk '/DLL Name:/{print $3}' <<<"$table")"
echo "imports: $(tr '\n' ' ' <<<"$imports")"
if grep -qiE '^(libgcc|libstdc\+\+|libwinpthread|libssp|libgomp)' <<<"$imports"; then
  echo "Tamberlo.clap imports a MinGW runtime DLL; it must carry its runtime inside"; exit 1
fi

echo "=== windows: tests under Wine"
# A fresh prefix every run, so nothing from an earlier run (or the user's ~/.wine) leaks in.
export WINEPREFIX="$build_dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
# Make the prefix, then wait until its server has finished setting it up.
wineboot --init >/dev/null 2>&1
# A crashing test ends as a failure at once, instead of waiting on Wine's debugger and its dialog.
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
wineserver --wait
# One persistent server for every test program (each would otherwise start its own); stopped on exit.
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
wineserver --persistent >/dev/null 2>&1
# Let the prefix's services start before the tests do.
wine hostname >/dev/null 2>&1 || true
# Each test has two minutes (cmake/WindowsCrossBuild.cmake). Wine now and then leaves a finished
# test program hanging at its exit; such a test runs once more before it counts as failed.
(cd "$build_dir" && ctest --output-on-failure --no-tests=error -j "$jobs" -LE window --repeat after-timeout:2)
