#!/usr/bin/env bash
# Lists the sources whose texts the window program shows, for xgettext.
# The command-line tool (src/cli) speaks English to scripts and is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.h' | grep -v '^src/cli/' | LC_ALL=C sort
