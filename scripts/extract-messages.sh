#!/usr/bin/env bash
# Extracts the program's messages into a template: extract-messages.sh OUT.pot
set -euo pipefail
out=$1
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/catalog-sources.sh > "$out.files"
xgettext --language=C++ --from-code=UTF-8 \
  --keyword=_ --keyword=Tr --keyword=TR_NOOP --keyword=wxTRANSLATE \
  --keyword=wxPLURAL:1,2 --keyword=TrN:1,2 --keyword=wxGetTranslation \
  --add-comments=TRANSLATORS: --sort-by-file --no-wrap --add-location=file \
  --package-name="Formulon Zizi" --msgid-bugs-address="-" \
  -o "$out" -f "$out.files"
rm -f "$out.files"
