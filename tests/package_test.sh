#!/usr/bin/env bash
# The Debian packages as a user gets them: made by scripts/package in a
# tree of their own (under BUILD_DIR, kept for the next run), held to
# lintian, read back with dpkg-deb (control fields, files, which package
# holds what) and, as root, installed with apt-get, used by the README's
# consumer project built against the installed files, and removed again.
#
# usage: package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
version=$3
tree=$build/deb-package
work=$(mktemp -d)
installed=""
cleanup() {
  if [[ -n $installed ]]; then
    apt-get purge -y -qq -o DPkg::Lock::Timeout=300 scrpack libscrpack-dev $library_name \
      >>"$work/apt.log" 2>&1 || echo "could not remove the installed packages"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/checks.sh"

maintainer="Pat Packager <pat@packages.example.net>"
"$source_dir/scripts/package" deb "$tree" -- \
  "-DSCRPACK_PACKAGE_MAINTAINER=$maintainer" >"$work/package.log" 2>&1
made=$?
check "scripts/package makes the .deb packages" test $made = 0
[[ $made != 0 ]] && { cat "$work/package.log"; finish_checks; exit; }

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
tools=$tree/packages/scrpack_${version}-1_$arch.deb
dev=$tree/packages/libscrpack-dev_${version}-1_$arch.deb
for deb in "$tools" "$dev"; do
  check "$(basename "$deb") is made" test -f "$deb"
done
# A shared library comes in a package named after its soname.
library=""
library_name=""
shopt -s nullglob
for deb in "$tree"/packages/lib*[0-9]_${version}-1_$arch.deb; do
  library=$deb
  library_name=$(dpkg-deb -f "$deb" Package)
done
shopt -u nullglob
debs=("$tools" "$dev" ${library:+"$library"})
check "no other package is made" test "$(ls "$tree"/packages/*.deb | wc -l)" = ${#debs[@]}

# Lintian with its pedantic tags: nothing at warning level or above. The
# overrides the packages ship say why a tag does not apply.
if command -v lintian >/dev/null; then
  lintian --pedantic --info --tag-display-limit 0 "${debs[@]}" \
    >"$work/lintian.txt" 2>&1
  check "lintian finds no error or warning" \
    test -z "$(grep -E '^[EW]: ' "$work/lintian.txt")"
  check "lintian finds no pedantic fault" \
    test -z "$(grep -E '^P: ' "$work/lintian.txt")"
  grep -E '^[EWPI]: ' "$work/lintian.txt"
else
  check "lintian is installed" false
fi

field() { dpkg-deb -f "$1" "$2"; }
check "maintainer as configured" test "$(field "$tools" Maintainer)" = "$maintainer"
check "the dev package has the same maintainer" \
  test "$(field "$dev" Maintainer)" = "$maintainer"
check "version with a Debian revision" test "$(field "$tools" Version)" = "$version-1"
# Depends comes from dpkg-shlibdeps: the C library at least, and each
# shared library the programs link.
depends=$(field "$tools" Depends)
check "declares the C library" grep -q 'libc6 (>= ' <<<"$depends"
needed=$(objdump -p "$tree/scrpack" "$tree/scrunpack" | awk '/NEEDED/ {print $2}' | sort -u)
for needed_library in $needed; do
  owner=$(dpkg -S "*/$needed_library" 2>/dev/null | head -1 | cut -d: -f1)
  check "depends on $owner for $needed_library" grep -q "\\b${owner}\\b" <<<"$depends"
done
# Xlib is loaded at run time, only when there is a display.
check "recommends the X11 libraries" \
  grep -q 'libx11-6, libxrandr2' <<<"$(field "$tools" Recommends)"
if [[ -n $library ]]; then
  check "the dev package needs the same version of the shared library" \
    grep -q "$library_name (= $version-1)" <<<"$(field "$dev" Depends)"
  check "the shared library package tells what its users depend on" \
    grep -q "^libscrpack_reader 1 $library_name (>= $version" \
    <(dpkg-deb --ctrl-tarfile "$library" | tar -xO ./shlibs)
fi

# Every file the install rules put in place is in exactly one package:
# headers and the library folder (but versioned shared libraries) in the
# dev package, the rest in scrpack.
DESTDIR=$work/staged cmake --install "$tree" >/dev/null
(cd "$work/staged" && find . \( -type f -o -type l \) | sort) >"$work/staged.txt"
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sort; }
contents "$tools" >"$work/tools.txt"
contents "$dev" >"$work/dev.txt"
: >"$work/library.txt"
[[ -n $library ]] && contents "$library" >"$work/library.txt"
sort "$work/tools.txt" "$work/dev.txt" "$work/library.txt" >"$work/packed.txt"
check "no file is in both packages" test -z "$(uniq -d "$work/packed.txt")"
# The changelog and the lintian overrides are the packages' own.
grep -vE '/changelog\.Debian\.gz$|/lintian/overrides/' "$work/packed.txt" \
  >"$work/packed_installed.txt"
check "the packages hold what the install rules install" \
  diff -u "$work/staged.txt" "$work/packed_installed.txt"
# which_package FILE: where FILE belongs.
which_package() {
  case $1 in
  ./usr/share/doc/libscrpack-dev/*) echo dev ;;
  ./usr/share/doc/lib*) echo library ;;
  ./usr/lib/$multiarch/*.so.*) echo library ;;
  ./usr/include/* | ./usr/lib/$multiarch/*) echo dev ;;
  *) echo tools ;;
  esac
}
misplaced=""
while read -r file; do
  grep -qx -- "$file" "$work/$(which_package "$file").txt" || misplaced+=" $file"
done <"$work/packed_installed.txt"
check "development files in libscrpack-dev, shared libraries in their own, the rest in scrpack" \
  test -z "$misplaced"
[[ -n $misplaced ]] && echo "misplaced:$misplaced"
# Every local file the installed README names is installed.
dpkg-deb --fsys-tarfile "$tools" | tar -xO ./usr/share/doc/scrpack/README.md \
  >"$work/README.md"
for named in $(grep -oE '\]\((docs/[^)]+)\)' "$work/README.md" | sed -E 's/^\]\((.*)\)$/\1/'); do
  check "scrpack holds the README's $named" \
    grep -qx -- "./usr/share/doc/scrpack/$named" "$work/tools.txt"
done
for file in ./usr/bin/scrpack ./usr/bin/scrunpack \
    ./usr/share/man/man1/scrpack.1.gz ./usr/share/man/man1/scrunpack.1.gz \
    ./usr/share/bash-completion/completions/scrunpack \
    ./usr/share/doc/scrpack/copyright ./usr/share/doc/scrpack/changelog.Debian.gz; do
  check "scrpack holds $file" grep -qx -- "$file" "$work/tools.txt"
done
for file in ./usr/include/scrpack/reader/pack_reader.h \
    ./usr/lib/$multiarch/libscrpack_reader++.a \
    ./usr/lib/$multiarch/pkgconfig/scrpack.pc \
    ./usr/lib/$multiarch/pkgconfig/scrpack++.pc \
    ./usr/lib/$multiarch/cmake/scrpack/scrpackConfig.cmake \
    ./usr/share/doc/libscrpack-dev/copyright \
    ./usr/share/doc/libscrpack-dev/examples/example.cpp \
    ./usr/share/doc/libscrpack-dev/examples/read_pack.c \
    ./usr/share/doc/libscrpack-dev/examples/read_pack.py \
    ./usr/share/doc/libscrpack-dev/examples/velkoscr.ksy; do
  check "libscrpack-dev holds $file" grep -qx -- "$file" "$work/dev.txt"
done

# The copyright file names the licence in the form Debian's tools read.
dpkg-deb --fsys-tarfile "$tools" | tar -xO ./usr/share/doc/scrpack/copyright \
  >"$work/copyright"
check "machine-readable copyright" grep -qx \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$work/copyright"
check "copyright holder and licence" grep -qx 'Copyright: 2026 the scrpack authors' \
  "$work/copyright"
check "the licence text in full" grep -q 'THE SOFTWARE IS PROVIDED "AS IS"' "$work/copyright"

if [[ $(id -u) != 0 ]]; then
  echo "not root: the packages are not installed"
  finish_checks
  exit
fi
if dpkg-query -W -f='${Status}' scrpack libscrpack-dev $library_name 2>/dev/null |
   grep -q installed; then
  echo "scrpack is installed already: it is left as it is, and not installed here"
  finish_checks
  exit
fi

# Installed for real, with what they depend on; runs of this test on the
# same machine take turns.
exec 9>/tmp/scrpack-package-test.lock
flock 9
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
  "${debs[@]}" >"$work/apt.log" 2>&1
status=$?
check "apt-get installs the packages" test $status = 0
[[ $status != 0 ]] && cat "$work/apt.log"
check "scrpack on the path" test "$(scrpack --version)" = "scrpack $version"
check "scrunpack on the path" test "$(scrunpack --version)" = "scrunpack $version"
check "man finds scrpack(1)" test "$(man -w scrpack)" = /usr/share/man/man1/scrpack.1.gz
check "scrunpack(1) renders" grep -q '^SYNOPSIS' <<<"$(MANWIDTH=80 man scrunpack 2>/dev/null)"

cp -r "$source_dir/example" "$work/example"
rm -f "$work/example/velkoscr"
(cd "$work/example" && env -u DISPLAY scrpack </dev/null >/dev/null)
check "the installed scrpack packs the example" test -s "$work/example/velkoscr"

# The consumer finds the library where the system keeps it, unaided.
cmake -S "$source_dir/tests/consumer" -B "$work/consumer" \
  -DEXAMPLE_SOURCE="$source_dir/reader/example.cpp" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1
built=$?
check "a consumer builds against the installed packages" test $built = 0
[[ $built != 0 ]] && cat "$work/consumer.log"
check "the consumer found the packaged CMake files" grep -qx \
  "scrpack_DIR:PATH=/usr/lib/$multiarch/cmake/scrpack" "$work/consumer/CMakeCache.txt"
sun_bytes=$(stat -c %s "$source_dir/example/data/sun.jpg")
check "the consumer reads a picture from the pack" \
  grep -qx "sun.jpg: $sun_bytes bytes, ready to decode" \
  <<<"$(cd "$work/example" && "$work/consumer/read_pack")"

# The pkg-config file, where the dev package has one, is found unaided.
if grep -q '/pkgconfig/scrpack\.pc$' "$work/dev.txt"; then
  check "pkg-config finds scrpack" test "$(pkg-config --modversion scrpack)" = "$version"
  check "pkg-config gives plain folders" \
    test "$(pkg-config --variable=libdir scrpack++)" = "/usr/lib/$multiarch"
fi

apt-get purge -y -qq -o DPkg::Lock::Timeout=300 scrpack libscrpack-dev $library_name \
  >>"$work/apt.log" 2>&1
check "apt-get removes the packages" test $? = 0
installed=""
check "nothing of them is left" test ! -e /usr/bin/scrpack -a \
  ! -e "/usr/lib/$multiarch/cmake/scrpack"

finish_checks
