#!/bin/sh
# make package-windows: the zip holds both programs, the README with its pictures, the licence,
# the file-format document and both manuals as plain text, and its programs run from it.
# Usage: windows_package_test.sh WINDOWS_BUILD WINE
set -eu
build=$1 wine=$2
cmake --build "$build" --target package-windows > /dev/null
zip=$(ls "$build"/vozodor-*-windows-x86_64.zip)
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cmake -E tar xf "$zip"
for file in vozodor.exe vozodorctl.exe README.md LICENSE vozodor.txt vozodorctl.txt \
  docs/file-format.md docs/img/page-1.svg; do
  [ -s "$folder/$file" ] || { echo "missing from the zip: $file" >&2; exit 1; }
done
# Plain text: no backspaced bold or underline, and the manual's sections there.
if grep -q "$(printf '\b')" "$folder/vozodor.txt" "$folder/vozodorctl.txt"; then
  echo "the manuals hold backspaces" >&2
  exit 1
fi
grep -q '^WINDOWS' "$folder/vozodor.txt"
grep -q '^WINDOWS' "$folder/vozodorctl.txt"
# Static, and hardened as a PE is: address randomisation (high entropy) and no execution of data.
for program in vozodor.exe vozodorctl.exe; do
  headers=$(x86_64-w64-mingw32-objdump -p "$folder/$program")
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    echo "$headers" | grep -q "^[[:space:]]*$flag\$" || { echo "$program lacks $flag" >&2; exit 1; }
  done
  dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
  [ "$dlls" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ] || { echo "$program needs $dlls" >&2; exit 1; }
done
"$wine" "$folder/vozodor.exe" --version | grep -q '^vozodor [0-9]'
"$wine" "$folder/vozodorctl.exe" keys | grep -q '^users_listed '
echo "the zip holds both programs, the documents and the manuals, and its programs run"
