#!/usr/bin/env bash
# Installs every Debian package in scripts/packages.txt and fetches the Dear ImGui 1.86 source
# from Debian's own "imgui" source package into .deps/, without touching the system's apt sources.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

mapfile -t packages < <(grep -v -E '^\s*(#|$)' "$root/scripts/packages.txt")
# A fresh machine often runs its daily package jobs right after boot: wait for their lock (up to
# ten minutes) instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get "${lock_wait[@]}" update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get "${lock_wait[@]}" install -y --no-install-recommends "${packages[@]}"

imgui_dir="$root/.deps/imgui-1.86"
if [ ! -f "$imgui_dir/imgui.cpp" ]; then
  apt_dir="$root/.deps/apt"
  mkdir -p "$apt_dir/lists/partial" "$root/.deps/src"
  # A source list of our own: apt-get source needs a deb-src line, and the machine's lists stay as they are.
  printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main\n' \
    > "$apt_dir/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  apt-get "${apt_options[@]}" update
  (cd "$root/.deps/src" && apt-get "${apt_options[@]}" source --download-only imgui=1.86+ds-1)
  rm -rf "$imgui_dir" && mkdir -p "$imgui_dir"
  tar -xf "$root/.deps/src/imgui_1.86+ds.orig.tar.xz" -C "$imgui_dir" --strip-components=1
fi
