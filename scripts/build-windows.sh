#!/usr/bin/env bash
# Builds Tamberlo.clap for Windows x86-64 on this Linux machine with Debian's MinGW-w64 and leaves
# it in build/windows/Tamberlo.clap. TAMBERLO_SKIP_DEPS=1 skips the package install.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ "${TAMBERLO_SKIP_DEPS:-0}" != "1" ]; then
  bash scripts/install-deps.sh
fi
cmake --preset windows >/dev/null
cmake --build --preset windows --target Tamberlo --parallel "${TAMBERLO_JOBS:-4}"
echo "built $root/build/windows/Tamberlo.clap"
