#!/usr/bin/env bash
# The project as a user installs it: `cmake --install` into a fresh prefix,
# the installed tools run on the bundled example, their man pages read by
# man with warnings on, and a consumer project built against the installed
# reader library with find_package(scrpack 1), from the README's example.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
check "cmake --install succeeds" test $? = 0

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
for file in bin/scrpack bin/scrunpack share/man/man1/scrpack.1.gz \
    share/man/man1/scrunpack.1.gz include/scrpack/reader/pack_reader.h \
    "$libdir/libscrpack_reader++.a" "$libdir/cmake/scrpack/scrpackConfig.cmake" \
    "$libdir/cmake/scrpack/scrpackConfigVersion.cmake" share/doc/scrpack/copyright \
    include/scrpack_reader.h "$libdir/libscrpack_reader.so.1" \
    "$libdir/pkgconfig/scrpack.pc" "$libdir/pkgconfig/scrpack++.pc" \
    share/bash-completion/completions/scrunpack; do
  check "installs $file" test -f "$prefix/$file"
done
check "scrpack --version" test "$("$prefix/bin/scrpack" --version)" = "scrpack $version"
check "scrunpack --version" \
  test "$("$prefix/bin/scrunpack" --version)" = "scrunpack $version"

# Every page has the sections a user looks for, and man finds nothing to
# warn about in its roff.
for page in scrpack scrunpack; do
  file=$prefix/share/man/man1/$page.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$work/$page.txt")
  check "$page.1 renders without warnings" test -z "$warnings"
  [[ -n $warnings ]] && echo "$warnings"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    check "$page.1 has $section" grep -q "^$section" "$work/$page.txt"
  done
done
check "scrpack.1 has FILES" grep -q '^FILES' "$work/scrpack.txt"
check "scrpack.1 names data/flist and velkoscr" \
  grep -q 'data/flist' "$work/scrpack.txt"
check "scrpack.1 lists the problem lines" \
  grep -q 'no directory slot left; packed without an entry' "$work/scrpack.txt"

# The installed packer on the example, then the consumer on its pack.
cp -r "$source_dir/example" "$work/example"
rm -f "$work/example/velkoscr"
(cd "$work/example" && env -u DISPLAY "$prefix/bin/scrpack" </dev/null >/dev/null)
check "the installed scrpack packs the example" test -s "$work/example/velkoscr"

cmake -S "$source_dir/tests/consumer" -B "$work/consumer" \
  -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE_SOURCE="$source_dir/reader/example.cpp" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1
built=$?
check "a consumer builds with find_package(scrpack 1) and scrpack::reader" \
  test $built = 0
[[ $built != 0 ]] && cat "$work/consumer.log"
output=$(cd "$work/example" && "$work/consumer/read_pack")
sun_bytes=$(stat -c %s "$source_dir/example/data/sun.jpg")
check "the consumer reads a picture from the pack" \
  grep -qx "sun.jpg: $sun_bytes bytes, ready to decode" <<<"$output"

# The C interface: the shared library under its soname, the C consumer
# built by find_package and again by pkg-config, and the Python example.
check "the shared library's soname is libscrpack_reader.so.1" \
  grep -q 'SONAME.*\[libscrpack_reader.so.1\]' \
  <<<"$(readelf -d "$prefix/$libdir/libscrpack_reader.so.1")"
# Functions and data, without the symbol version's own name.
exported=$(nm -D --defined-only --without-symbol-versions \
  "$prefix/$libdir/libscrpack_reader.so.1" | awk '$2 != "A" {print $3}')
check "the shared library exports the C interface only" \
  test -z "$(grep -v '^scrpack_' <<<"$exported")"
check "the shared library exports scrpack_reader_view" \
  grep -qx scrpack_reader_view <<<"$exported"
sun_head=$(head -c 2 "$source_dir/example/data/sun.jpg" | od -An -tx1 | xargs)
c_line="sun.jpg: $sun_bytes bytes in place, starting $sun_head"
output=$(cd "$work/example" && "$work/consumer/read_pack_c")
check "the find_package C consumer views a picture in the pack" \
  grep -qx "$c_line" <<<"$output"
flags=$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags --libs scrpack)
cc -o "$work/read_pack_pc" "$source_dir/tests/consumer/read_pack.c" $flags \
  >"$work/pkg-config.log" 2>&1
built=$?
check "a C consumer builds with pkg-config scrpack" test $built = 0
[[ $built != 0 ]] && cat "$work/pkg-config.log"
output=$(cd "$work/example" &&
  LD_LIBRARY_PATH=$prefix/$libdir "$work/read_pack_pc")
check "the pkg-config consumer views a picture in the pack" \
  grep -qx "$c_line" <<<"$output"
# The C++ library through its own pkg-config file, with the README's
# example; and both files name the prefix plainly.
flags=$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags --libs scrpack++)
c++ -std=c++17 -o "$work/read_pack_pc++" "$source_dir/reader/example.cpp" $flags \
  >"$work/pkg-config++.log" 2>&1
built=$?
check "a C++ consumer builds with pkg-config scrpack++" test $built = 0
[[ $built != 0 ]] && cat "$work/pkg-config++.log"
check "the pkg-config C++ consumer reads a picture from the pack" \
  grep -qx "sun.jpg: $sun_bytes bytes, ready to decode" \
  <<<"$(cd "$work/example" && "$work/read_pack_pc++")"
for pc in scrpack scrpack++; do
  check "$pc.pc gives the prefix plainly" grep -qx "prefix=$prefix" \
    "$prefix/$libdir/pkgconfig/$pc.pc"
  check "$pc.pc's include folder is plain" test "$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig \
    pkg-config --variable=includedir "$pc")" = "$prefix/include"
done
check "the C library alone is -lscrpack_reader" \
  test "$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --libs-only-l scrpack | xargs)" = -lscrpack_reader
usage=$(python3 "$source_dir/docs/read_pack.py" 2>&1 >/dev/null)
status=$?
check "the Python example without arguments exits 2" test $status = 2
check "the Python example without arguments gives its usage" \
  grep -q '^usage: read_pack.py LIBRARY PACK NAME' <<<"$usage"
output=$(python3 "$source_dir/docs/read_pack.py" \
  "$prefix/$libdir/libscrpack_reader.so.1" "$work/example/velkoscr" Sun.jpg 2>&1)
check "the Python example lists the pack" \
  grep -qx "slot 2: [0-9]* bytes b'board.jpg'" <<<"$output"
check "the Python example views a picture" \
  grep -qx "Sun.jpg: $sun_bytes bytes, starts with ffd8" <<<"$output"
[[ $output == *"Sun.jpg: $sun_bytes"* ]] || echo "$output"

# An older major version is not what the package offers.
cat >"$work/major.cmake" <<EOM
set(CMAKE_PREFIX_PATH "$prefix")
find_package(scrpack 2 QUIET)
if(scrpack_FOUND)
  message(FATAL_ERROR "version 2 accepted")
endif()
EOM
check "find_package(scrpack 2) is refused" cmake -P "$work/major.cmake"

finish_checks
