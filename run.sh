#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the editor with the
# documents named on the command line.
set -euo pipefail
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(realpath -- "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
scripts/setup
cmake --preset release >/dev/null
cmake --build --preset release --target quillamander
exec build/release/app/quillamander "${args[@]}"
