#!/usr/bin/env bash
# Fresh machine to a working plug-in: dependencies, a Release build, Tamberlo.clap in ~/.clap/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --parallel "$(nproc)" --target Tamberlo
mkdir -p "$HOME/.clap"
cp -f build/release/Tamberlo.clap "$HOME/.clap/Tamberlo.clap"
echo "Installed $HOME/.clap/Tamberlo.clap"
