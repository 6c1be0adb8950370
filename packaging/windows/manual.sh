#!/bin/sh
# A manual page as the Windows zip's plain text: each section that the Windows sections name
# (EXAMPLES, with cmd and PowerShell, and the like) replaced by its Windows one, the Linux
# package's files named as the zip holds them, set by mandoc, without marks, with CRLF line ends.
# Usage: manual.sh MANDOC PAGE WINDOWS_SECTIONS PLAIN_TEXT_SED OUTPUT
set -eu
mandoc=$1 page=$2 sections=$3 plain=$4 output=$5
here=$(dirname "$0")
awk '
  FNR == NR {
    if ($0 ~ /^\.SH /) name = $0
    windows[name] = windows[name] $0 "\n"
    next
  }
  /^\.SH / {
    skipping = $0 in windows
    if (skipping) printf "%s", windows[$0]
  }
  !skipping
' "$sections" "$page" | sed -f "$here/manual.sed" | "$mandoc" -T ascii -O width=78 |
  sed -f "$plain" -e 's/$/\r/' > "$output"
