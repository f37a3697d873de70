#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# ctest's way into the share's browser tests: skipped (77) until tests/web has its packages,
# or failed where they must be there (ONDOKEI_BROWSER_TESTS=required, as .ci/run sets it).
#   run_share_test.sh NODE ONDOKEI [TEST.mjs]   (share.test.mjs when not given)
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/puppeteer-core ]; then
  echo "no node_modules: run npm ci in tests/web"
  [ "${ONDOKEI_BROWSER_TESTS:-}" = required ] && exit 1
  exit 77
fi
ONDOKEI_NATIVE=$2 exec "$1" --test "${3:-share.test.mjs}"
