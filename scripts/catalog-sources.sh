#!/usr/bin/env bash
# Lists the sources whose texts the window program shows, for xgettext.
# The command-line tool (src/cli) and the Python module (src/python) speak
# English to scripts and are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.h' | grep -v '^src/cli/' | grep -v '^src/python/' | LC_ALL=C sort
