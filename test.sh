#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (also under the sanitizers).
exec bash "$(cd "$(dirname "$0")" && pwd)/scripts/test.sh" "$@"
