#!/usr/bin/env bash
# Fails when a source file of the window program shows a modal dialog or a
# message box without the helpers of src/app/ModalDialogs.h, which count the
# open ones (the outside-change check must not ask while one is open).
# Usage: check-modal-helpers.sh <source root>
set -euo pipefail
root=$1
cd "$root"
pattern='[.>][[:space:]]*ShowModal[[:space:]]*\(|\bwxMessageBox[[:space:]]*\(|\bwx(GetTextFromUser|GetPasswordFromUser|GetNumberFromUser|GetSingleChoice[A-Za-z]*|GetSelectedChoices|GetMultipleChoices|FileSelector[A-Za-z]*|DirSelector|LoadFileSelector|SaveFileSelector|GetColourFromUser|GetFontFromUser)[[:space:]]*\('
found=$(grep -rnE "$pattern" src --include='*.cpp' --include='*.h' \
  | grep -v '^src/app/ModalDialogs\.' || true)
if [ -n "$found" ]; then
  echo "$found"
  echo "modal shown without ShowModalDialog / ShowMessageBox (src/app/ModalDialogs.h)" >&2
  exit 1
fi
echo "every modal of src goes through the counting helpers"
