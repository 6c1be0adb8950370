#!/bin/sh
# The floors of the house as the build keeps them. `checker`: the check of the includes passes on
# the tree as it is, and on a copy with one line added it names each include that reaches a floor
# its source does not stand on. `build`: with an include from the companion into the editor, the
# build of a copy stops at that check, naming the include, before anything is compiled.
# Usage: tests/floors_test.sh checker|build SOURCE_DIR
set -eu
mode=$1
sources=$2
export LC_ALL=C
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A fresh copy of the sources, with LINE added at the end of FILE (a path inside src/) unless it
# is empty; then the check on it, whose output is left in $work/out.
check_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -R "$sources/src" "$sources/cmake" "$work/tree/"
  if [ -n "$2" ]; then
    mkdir -p "$(dirname "$work/tree/src/$1")"
    printf '%s\n' "$2" >> "$work/tree/src/$1"
  fi
  cmake -DSOURCE_DIR="$work/tree" -P "$work/tree/cmake/check_floors.cmake" > "$work/out" 2>&1
}

if [ "$mode" = checker ]; then
  # file | added line | what the check says ("" for a pass)
  while IFS='|' read -r file line expected; do
    if check_copy "$file" "$line"; then
      [ -z "$expected" ] || fail "$file + $line passed the check"
    elif [ -z "$expected" ]; then
      fail "$file + $line failed the check:"
      cat "$work/out"
    elif ! grep -qF -- "$expected" "$work/out"; then
      fail "$file + $line: the check does not say \"$expected\":"
      cat "$work/out"
    fi
  done <<'EOF'
||
ctl/command_line.cpp|#include "app/run.hpp"|src/ctl/command_line.cpp:
ctl/command_line.cpp|#include "app/run.hpp"|: #include "app/run.hpp": reaches the editor from the companion, which stands on the model and the platform only
ctl/main.cpp|#include <app/pages.hpp>|: #include <app/pages.hpp>: reaches the editor from the companion
ctl/fields.hpp|#include "../console/console.hpp"|: #include "../console/console.hpp": reaches the editor from the companion
colour/palette.hpp|#include "console/console.hpp"|src/colour/palette.hpp:
colour/palette.hpp|#include "console/console.hpp"|reaches the editor from the model, which stands on the platform only
io/text.cpp|#include "record/config_record.hpp"|reaches the model from the platform, which stands on no other floor
app/run.cpp|#include "ctl/fields.hpp"|reaches the companion from the editor
settings/values.cpp|#include "colour/colour_editor.hpp"|reaches the editor from the model
extra/helper.cpp|#include "io/text.hpp"|src/extra/helper.cpp: in no room of any floor
ctl/main.cpp|#include "colour/palette.hpp"|
ctl/main.cpp|#include "settings/values.hpp"|
app/run.cpp|#include "text/locale.hpp"|
colour/colour_editor.cpp|#include "colour/palette.hpp"|
ctl/main.cpp|#include <sys/types.h>|
EOF
  # The line named is the line of the include.
  check_copy ctl/command_line.cpp '#include "app/run.hpp"' || true
  number=$(grep -o '^src/ctl/command_line.cpp:[0-9]*' "$work/out" | cut -d: -f2)
  [ "$(sed -n "${number}p" "$work/tree/src/ctl/command_line.cpp")" = '#include "app/run.hpp"' ] ||
    fail "the check names line $number of src/ctl/command_line.cpp"
elif [ "$mode" = build ]; then
  mkdir -p "$work/tree"
  cp -R "$sources/CMakeLists.txt" "$sources/cmake" "$sources/src" "$sources/docs" \
    "$sources/packaging" "$sources/README.md" "$sources/LICENSE" "$work/tree/"
  printf '#include "app/run.hpp"\n' >> "$work/tree/src/ctl/record_file.cpp"
  cmake -S "$work/tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release > "$work/configure" 2>&1 ||
    { cat "$work/configure"; exit 1; }
  if cmake --build "$work/build" --target vozodor vozodorctl > "$work/out" 2>&1; then
    fail "the build went on past an include from the companion into the editor"
  fi
  if ! grep -qF 'src/ctl/record_file.cpp:' "$work/out" ||
    ! grep -qF '#include "app/run.hpp": reaches the editor' "$work/out"; then
    fail "the build's failure does not name the include:"
    cat "$work/out"
  fi
  if [ -n "$(find "$work/build" -name '*.o')" ]; then
    fail "the build compiled before it stopped"
  fi
else
  echo "usage: $0 checker|build SOURCE_DIR" >&2
  exit 2
fi
[ "$failures" -eq 0 ] || exit 1
echo "floors: $mode: every case as expected"
