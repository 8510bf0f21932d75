#!/usr/bin/env bash
# The Russian catalog must translate every message of the sources, with no
# fuzzy entry and with the same format specifications as the original.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
po="$root/po/ru.po"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

bash "$root/scripts/extract-messages.sh" "$tmp/current.pot" || { echo "FAIL: extraction"; exit 1; }

# Every message of the sources is in ru.po and translated.
if ! msgcmp "$po" "$tmp/current.pot" 2> "$tmp/msgcmp.err"; then
  echo "FAIL: po/ru.po does not translate every message of the sources (run 'make pot'):"
  head -40 "$tmp/msgcmp.err"
  status=1
fi
# No fuzzy entries (a fuzzy translation is not used at run time).
fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$po" | grep -c '^msgid ' || true)
if [ "$fuzzy" != "0" ]; then
  echo "FAIL: po/ru.po has fuzzy entries:"
  msgattrib --only-fuzzy --no-obsolete "$po" | grep -A1 '^msgid ' | head -20
  status=1
fi
# No untranslated entries, and format specifications that match.
if ! msgfmt --check --statistics -o "$tmp/ru.mo" "$po" 2> "$tmp/msgfmt.err"; then
  echo "FAIL: msgfmt --check:"
  cat "$tmp/msgfmt.err"
  status=1
else
  cat "$tmp/msgfmt.err"
  if grep -q 'untranslated\|fuzzy' "$tmp/msgfmt.err"; then
    echo "FAIL: untranslated or fuzzy messages"
    status=1
  fi
fi
[ $status = 0 ] && echo "catalog check passed"
exit $status
