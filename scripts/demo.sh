#!/usr/bin/env bash
# The main job on the bundled demo: installs what it lacks, builds, and runs the whole program
# once on a demo drive (scripts/demo-run.sh says how), then checks the revised font.
# Nothing restarts and no real font or font cache is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
export KELVARO_NO_RESTART=1
bash scripts/install-deps.sh
exec bash scripts/demo-run.sh build
