#!/bin/sh
# make package-windows: the zip holds both programs, stripped, each with its manifest and version
# resource; README.txt, the licence and both manuals as plain text (with the examples of cmd
# and PowerShell), and the README with its pictures and the file-format document, every text with
# CRLF line ends; the template and the schema; and its programs run from it.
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
for file in vozodor.exe vozodorctl.exe README.txt README.md LICENSE vozodor.txt vozodorctl.txt \
  docs/file-format.md docs/img/page-1.svg examples/template.json zuno-config.schema.json; do
  [ -s "$folder/$file" ] || { echo "missing from the zip: $file" >&2; exit 1; }
done
# Every line of every text ends in CRLF, and none is doubled.
for file in README.txt README.md LICENSE vozodor.txt vozodorctl.txt docs/file-format.md; do
  lines=$(wc -l < "$folder/$file")
  crlf=$(grep -c "$(printf '\r')\$" "$folder/$file" || true)
  [ "$lines" -eq "$crlf" ] || { echo "$file: $crlf of $lines lines end in CRLF" >&2; exit 1; }
  if grep -q "$(printf '\r\r')" "$folder/$file"; then
    echo "$file: a line ends in two carriage returns" >&2
    exit 1
  fi
done
# README.txt is the Windows one: how to start the editor, cmd and PowerShell.
for said in 'vozodor.exe zuno.cfg' 'vozodorctl check "C:\bbs\*\zuno.cfg"' '.\vozodorctl.exe get' \
  '%ERRORLEVEL%' '$LASTEXITCODE'; do
  grep -qF -- "$said" "$folder/README.txt" || { printf 'README.txt lacks %s\n' "$said" >&2; exit 1; }
done
# Plain text: no backspaced bold or underline, and the manual's sections there.
if grep -q "$(printf '\b')" "$folder/vozodor.txt" "$folder/vozodorctl.txt"; then
  echo "the manuals hold backspaces" >&2
  exit 1
fi
grep -q '^WINDOWS' "$folder/vozodor.txt"
grep -q '^WINDOWS' "$folder/vozodorctl.txt"
# The manuals' examples are cmd's and PowerShell's, and name the zip's files, not the package's.
for said in 'vozodor "C:\My BBS\zuno.cfg"' '.\vozodor.exe zuno.cfg'; do
  grep -qF -- "$said" "$folder/vozodor.txt" ||
    { printf 'vozodor.txt lacks %s\n' "$said" >&2; exit 1; }
done
for said in '--from=examples\template.json' '$LASTEXITCODE' 'for /d %b in ("C:\My BBS\*")' \
  'The zip holds it as zuno-config.schema.json'; do
  grep -qF -- "$said" "$folder/vozodorctl.txt" ||
    { printf 'vozodorctl.txt lacks %s\n' "$said" >&2; exit 1; }
done
for file in vozodor.txt vozodorctl.txt; do
  if grep -qE '/usr/share|\$\(|\| *jq|printf ' "$folder/$file"; then
    echo "$file names the Linux package's files or gives a Linux shell's example:" >&2
    grep -nE '/usr/share|\$\(|\| *jq|printf ' "$folder/$file" >&2
    exit 1
  fi
done
# The template and the schema are the companion's: the template makes a record, the schema is
# what `schema` gives.
"$wine" "$folder/vozodorctl.exe" schema | cmp -s - "$folder/zuno-config.schema.json" ||
  { echo "the zip's schema is not the companion's" >&2; exit 1; }
"$wine" "$folder/vozodorctl.exe" create -n "$work/new.cfg" "--from=$folder/examples/template.json" \
  2>/dev/null || { echo "the zip's template makes no record" >&2; exit 1; }
# Static, stripped, and hardened as a PE is: address randomisation (high entropy) and no
# execution of data; with the manifest (Windows 10 and later, the UTF-8 code page, long paths,
# no elevation) and the version.
for program in vozodor.exe vozodorctl.exe; do
  if x86_64-w64-mingw32-objdump -h "$folder/$program" | grep -q '\.debug_'; then
    echo "$program holds debugging sections" >&2
    exit 1
  fi
  x86_64-w64-mingw32-nm "$folder/$program" 2>&1 | grep -q 'no symbols' ||
    { echo "$program holds symbols" >&2; exit 1; }
  text=$(x86_64-w64-mingw32-strings -a "$folder/$program")
  for said in '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    '>UTF-8</activeCodePage>' '>true</longPathAware>' 'level="asInvoker"'; do
    echo "$text" | grep -qF "$said" || { echo "$program: the manifest lacks $said" >&2; exit 1; }
  done
  wide=$(x86_64-w64-mingw32-strings -a -el "$folder/$program")
  for said in FileVersion ProductVersion "${program%.exe}" "$program"; do
    echo "$wide" | grep -qxF "$said" || { echo "$program: the version lacks $said" >&2; exit 1; }
  done
  version=$(echo "$wide" | grep -A1 -xF FileVersion | tail -1)
  "$wine" "$folder/$program" --version | grep -qF " $version" ||
    { echo "$program: its version resource says $version" >&2; exit 1; }
  headers=$(x86_64-w64-mingw32-objdump -p "$folder/$program")
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    echo "$headers" | grep -q "^[[:space:]]*$flag\$" || { echo "$program lacks $flag" >&2; exit 1; }
  done
  dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
  [ "$dlls" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ] || { echo "$program needs $dlls" >&2; exit 1; }
done
"$wine" "$folder/vozodor.exe" --version | grep -q '^vozodor [0-9]'
"$wine" "$folder/vozodorctl.exe" keys | grep -q '^users_listed '
echo "the zip holds both programs, stripped, with their manifests and versions, the documents and the manuals with CRLF ends, and its programs run"
