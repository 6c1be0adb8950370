#!/bin/sh
# The wine prefix of one test run: `make` makes it afresh and starts its wine server, which
# stays until `end` ends it, or by itself a while after the last program under it has ended, so
# that nothing of wine outlives an interrupted run for long.
# Usage: wine_prefix.sh make|end PREFIX WINE WINESERVER
set -eu
what=$1 prefix=$2 wine=$3 wineserver=$4
export WINEPREFIX="$prefix" WINEDEBUG=-all
case $what in
make)
  if [ -d "$prefix" ]; then
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  # No .NET and no browser engine: no program here needs them, and wine would offer to fetch them.
  WINEDLLOVERRIDES='mscoree,mshtml=' "$wine" wineboot.exe --init >/dev/null 2>&1
  "$wineserver" -w
  # Twenty seconds after the last program ends, the server and its services end themselves.
  "$wineserver" -p20 </dev/null >/dev/null 2>&1
  # One program, so that the services a program needs are up before the first test starts one.
  "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
  ;;
end)
  [ -d "$prefix" ] && "$wineserver" -k 2>/dev/null || true
  ;;
esac
