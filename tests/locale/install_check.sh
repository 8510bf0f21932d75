#!/usr/bin/env bash
# `make install` into a temporary DESTDIR installs exactly the expected files:
# install_check.sh BUILD_DIR
set -uo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
# The manifest of a real install stays as it was.
[ -f "$build/install_manifest.txt" ] && cp "$build/install_manifest.txt" "$tmp/manifest.keep"
DESTDIR="$tmp/root" cmake --install "$build" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
if [ -f "$tmp/manifest.keep" ]; then cp "$tmp/manifest.keep" "$build/install_manifest.txt"; else rm -f "$build/install_manifest.txt"; fi

expected="bin/formulon-cli
bin/formulon-zizi
share/applications/formulon-zizi.desktop
share/formulon-zizi/guide.html
share/formulon-zizi/table-goal.png
share/icons/hicolor/scalable/apps/formulon-zizi.svg
share/bash-completion/completions/formulon-cli
share/bash-completion/completions/formulon-zizi
share/locale/ru/LC_MESSAGES/formulon-line-wx.mo
share/locale/ru/LC_MESSAGES/formulon-line.mo
share/man/man1/formulon-cli.1
share/man/man1/formulon-zizi.1
share/mime/packages/formulon-zizi.xml"
for size in 16 22 24 32 48 64 128 256; do
  expected="$expected
share/icons/hicolor/${size}x${size}/apps/formulon-zizi.png
share/icons/hicolor/${size}x${size}/mimetypes/application-x-formulon-project.png"
done
# The Python package, when the build made it.
pydir=$(sed -n 's/^FZ_PYTHON_INSTALL_DIR:STRING=//p' "$build/CMakeCache.txt")
python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
module=$(cd "$build/python/formulon" 2>/dev/null && ls _formulon*.so 2>/dev/null || true)
if [ -n "$pydir" ] && [ -n "$module" ]; then
  for f in __init__.py _estimator.py _fallback.py "$module"; do
    expected="$expected
$pydir/formulon/$f"
  done
fi
expected=$(echo "$expected" | LC_ALL=C sort)
actual=$(cd "$tmp/root$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
# Nothing outside the prefix.
outside=$(cd "$tmp/root" && find . -type f | grep -v "^\.$prefix/" || true)
status=0
if [ "$expected" != "$actual" ]; then
  echo "FAIL: installed files differ from the expected list"
  diff <(echo "$expected") <(echo "$actual")
  status=1
fi
if [ -n "$outside" ]; then echo "FAIL: files outside $prefix: $outside"; status=1; fi
entry="$tmp/root$prefix/share/applications/formulon-zizi.desktop"
grep -qx "Exec=\"$prefix/bin/formulon-zizi\" %f" "$entry" || { echo "FAIL: Exec line"; cat "$entry"; status=1; }
grep -qx "Icon=formulon-zizi" "$entry" || { echo "FAIL: Icon line"; status=1; }
grep -q 'glob pattern="\*.flx"' "$tmp/root$prefix/share/mime/packages/formulon-zizi.xml" || { echo "FAIL: MIME glob"; status=1; }
msgunfmt "$tmp/root$prefix/share/locale/ru/LC_MESSAGES/formulon-line.mo" > "$tmp/ru.txt"
grep -q 'msgstr "&Файл"' "$tmp/ru.txt" ||
  { echo "FAIL: the installed catalog has no Russian"; status=1; }
# The programs run from the installed place.
"$tmp/root$prefix/bin/formulon-cli" text 'x^2' >/dev/null || { echo "FAIL: installed formulon-cli"; status=1; }
# The Python package imports from where it was installed.
if [ -n "$pydir" ] && [ -n "$module" ]; then
  got=$(cd "$tmp" && PYTHONPATH="$tmp/root$prefix/$pydir" PYTHONDONTWRITEBYTECODE=1 "$python" -c \
    'import formulon; print(formulon.__file__)' 2>&1)
  [ "$got" = "$tmp/root$prefix/$pydir/formulon/__init__.py" ] || { echo "FAIL: installed formulon: $got"; status=1; }
fi
# The manual pages are readable and tell what they should.
for prog in formulon-cli formulon-zizi; do
  page="$tmp/root$prefix/share/man/man1/$prog.1"
  text=$(MANWIDTH=200 man -l "$page" 2>/dev/null || cat "$page")
  grep -q "1.2.577" <<<"$text" || { echo "FAIL: $prog.1 names no version"; status=1; }
  grep -q "EXIT STATUS" <<<"$text" || { echo "FAIL: $prog.1 has no EXIT STATUS"; status=1; }
done
grep -q "regfiletype" "$tmp/root$prefix/share/man/man1/formulon-zizi.1" ||
  { echo "FAIL: formulon-zizi.1 lacks the switches"; status=1; }
grep -q "search" "$tmp/root$prefix/share/man/man1/formulon-cli.1" || { echo "FAIL: formulon-cli.1 lacks the verbs"; status=1; }
grep -q "FormulonRegressor" "$tmp/root$prefix/share/man/man1/formulon-cli.1" ||
  { echo "FAIL: formulon-cli.1 does not point to the Python module"; status=1; }
# Completion offers the verbs, a verb's options and the values of an option.
complete_words() {  # complete_words PROGRAM WORD...: the completions of the last word
  PATH="$tmp/root$prefix/bin:$PATH" bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    "_${COMP_WORDS[0]//-/_}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' _ "$tmp/root$prefix/share/bash-completion/completions/$1" "$@"
}
while IFS='|' read -r words expected; do
  # shellcheck disable=SC2086
  got=$(complete_words $words)
  [ "$got" = "$expected" ] || { echo "FAIL: completion of '$words': '$got', expected '$expected'"; status=1; }
done <<'ROWS'
formulon-cli se|search 
formulon-cli search --sec|--seconds 
formulon-cli search --points d.txt --col|--columns 
formulon-cli new p.flx --kind e|exponential 
formulon-cli export p.flx --format p|python 
formulon-zizi --reg|--regfiletype 
ROWS
[ $status = 0 ] && echo "install check passed ($(echo "$actual" | wc -l) files)"
exit $status
