#!/usr/bin/env bash
# Sets everything up, builds, and starts jexdesk (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/src/shell/jexdesk "$@"
