#!/usr/bin/env bash
# The test command: installs what is needed, builds, and runs every test under Wine
# in a fresh prefix (on a private Xvfb display when there is none).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
bash "$root/tools/run-tests.sh" "$root/build" "$@"
