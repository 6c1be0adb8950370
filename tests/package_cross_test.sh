#!/bin/sh
# Builds the Debian package for arm64, armhf and i386 as `make package-all` does
# (dpkg-buildpackage -a with Debian's cross compilers), holds each to lintian's pedantic checks
# and hardening-check, reads that its programs are the machine's and depend on its libraries,
# and runs them from the unpacked package on a scripted session under qemu-user. Where dpkg does not know those
# architectures or lacks their libraries (`make package-all` installs them), it says so and is
# skipped (status 77).
set -eu
umask 022
export LC_ALL=C.UTF-8 TZ=UTC
# The default package: no build options, profiles or publisher of the caller's.
unset DEB_BUILD_OPTIONS DEB_BUILD_PROFILES VOZODOR_MAINTAINER
sources=$(cd "$(dirname "$0")/.." && pwd)
arches="arm64 armhf i386"
for arch in $arches; do
  if ! (cd "$sources" && dpkg-checkbuilddeps -a"$arch" -Pcross,nocheck) > /dev/null 2>&1 ||
    ! dpkg-query -W -f='${db:Status-Abbrev}\n' "libstdc++6:$arch" 2> /dev/null | grep -q '^ii'; then
    echo "the $arch package cannot be built here: dpkg lacks the architecture or its libraries" \
      "(scripts/install-deps package-cross $arches, as make package-all runs it, installs them)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$sources/debian/changelog" -SVersion)
# The three at once, two jobs each.
pids=""
for arch in $arches; do
  JOBS=2 "$sources/scripts/build-package" "$work/$arch" "$arch" > "$work/$arch.log" 2>&1 &
  pids="$pids $!"
done
status=0
for pid in $pids; do
  wait "$pid" || status=1
done
for arch in $arches; do
  if [ ! -f "$work/$arch/vozodor_${version}_$arch.deb" ]; then
    cat "$work/$arch.log"
    echo "no package for $arch"
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1
for arch in $arches; do
  deb="$work/$arch/vozodor_${version}_$arch.deb"
  dbgsym="$work/$arch/vozodor-dbgsym_${version}_$arch.deb"
  test "$(dpkg-deb -f "$deb" Architecture)" = "$arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6 libgcc-s1; do
    case ", $depends," in
      *", $library ("*) ;;
      *) echo "the $arch package does not depend on $library: $depends"; exit 1 ;;
    esac
  done
  lintian -I --pedantic --tag-display-limit 0 "$deb" "$dbgsym" > "$work/lintian.log" 2>&1 || true
  if grep -E '^[EWIPX]:' "$work/lintian.log"; then
    echo "lintian, on the $arch package"
    exit 1
  fi
  root="$work/$arch/root"
  dpkg-deb -x "$deb" "$root"
  case $arch in
    arm64) machine="ARM aarch64" qemu=qemu-aarch64 triplet=aarch64-linux-gnu ;;
    armhf) machine="ARM, EABI5" qemu=qemu-arm triplet=arm-linux-gnueabihf ;;
    i386) machine="Intel 80386" qemu=qemu-i386 triplet=i686-linux-gnu ;;
  esac
  for program in vozodor vozodorctl; do
    file -b "$root/usr/bin/$program" | grep -q "$machine.*dynamically linked" ||
      { file "$root/usr/bin/$program"; exit 1; }
    # As on amd64 (tests/package_test.sh): all but the control-flow mark, which is x86's and
    # which Debian 12's start files lack there.
    hardening-check --nocfprotection "$root/usr/bin/$program" > "$work/hardening.log" 2>&1 ||
      { cat "$work/hardening.log"; exit 1; }
  done
  mkdir "$work/$arch/run"
  (
    cd "$work/$arch/run"
    head -c 1206 /dev/zero > zuno.cfg
    printf 'b2.5\n\r\r' | "$qemu" -L "/usr/$triplet" "$root/usr/bin/vozodor" zuno.cfg > output
    test "$(od -An -tx1 -j2 -N4 zuno.cfg | tr -d ' ')" = "00002040"
    test "$("$qemu" -L "/usr/$triplet" "$root/usr/bin/vozodorctl" get zuno.cfg points_per_kb_up)" = "2.5"
    "$qemu" -L "/usr/$triplet" "$root/usr/bin/vozodorctl" schema |
      cmp - "$root/usr/share/vozodor/zuno-config.schema.json"
  )
  echo "$arch: $(basename "$deb") ($(stat -c %s "$deb") bytes) saves a scripted session under qemu"
done
