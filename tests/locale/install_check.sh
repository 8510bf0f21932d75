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
share/icons/hicolor/scalable/apps/formulon-zizi.svg
share/locale/ru/LC_MESSAGES/formulon-line-wx.mo
share/locale/ru/LC_MESSAGES/formulon-line.mo
share/mime/packages/formulon-zizi.xml"
for size in 16 22 24 32 48 64 128 256; do
  expected="$expected
share/icons/hicolor/${size}x${size}/apps/formulon-zizi.png
share/icons/hicolor/${size}x${size}/mimetypes/application-x-formulon-project.png"
done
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
[ $status = 0 ] && echo "install check passed ($(echo "$actual" | wc -l) files)"
exit $status
