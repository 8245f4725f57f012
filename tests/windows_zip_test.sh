#!/usr/bin/env bash
# The Windows zip as a user gets it: made by cpack, its files, its
# README.txt and LICENSE.txt read as Notepad would, the programs'
# resources read back (version information, manifest, icon), and both
# programs run under wine from the unpacked folder.
#
# usage: windows_zip_test.sh BUILD_DIR SOURCE_DIR VERSION WINE_COMMAND...
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
shift 3
wine_command=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

(cd "$build" && cpack -B "$work" >"$work/cpack.log" 2>&1)
made=$?
check "cpack makes the zip" test $made = 0
[[ $made != 0 ]] && cat "$work/cpack.log"

folder=scrpack-$version-win64
zip=$work/$folder.zip
check "the zip is named after the version" test -f "$zip"
python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' \
  "$zip" >"$work/files" 2>/dev/null
check "the zip holds the programs, README.txt, the licences and the reader library, nothing else" \
  diff -u <(printf "$folder/%s\n" LICENSE-libjpeg-turbo.txt LICENSE.txt README.txt \
    reader/libscrpack_reader.dll reader/libscrpack_reader.dll.a \
    reader/scrpack_reader.def reader/scrpack_reader.h scrpack.exe scrunpack.exe) \
  "$work/files"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$zip" "$work/unpacked"
unpacked=$work/unpacked/$folder

# Plain text for Notepad: ASCII, every line ending in CR LF.
for text in README.txt LICENSE.txt; do
  file=$unpacked/$text
  check "$text is ASCII" test -z "$(LC_ALL=C grep -n '[^[:print:][:space:]]' "$file")"
  check "$text ends every line in CR LF" \
    test "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" -a -s "$file"
done
libjpeg_license=$unpacked/LICENSE-libjpeg-turbo.txt
check "LICENSE-libjpeg-turbo.txt ends every line in CR LF" \
  test "$(grep -c $'\r$' "$libjpeg_license")" = "$(wc -l <"$libjpeg_license")"
check "LICENSE-libjpeg-turbo.txt holds the IJG's notice" \
  grep -q 'the Independent JPEG Group' "$libjpeg_license"
check "LICENSE-libjpeg-turbo.txt holds the BSD terms" \
  grep -q 'Redistribution and use in source and binary forms' "$libjpeg_license"
check "LICENSE.txt is LICENSE" cmp -s <(tr -d '\r' <"$unpacked/LICENSE.txt") \
  "$source_dir/LICENSE"
readme=$(tr -d '\r' <"$unpacked/README.txt")
check "README.txt is not Markdown" test -z "$(grep -nE '`|^#|^\|' <<<"$readme")"
check "README.txt names its version" grep -q "version $version" <<<"$readme"
# What a Windows user needs: the list made in Explorer, cmd and PowerShell,
# what the window shows, and scrunpack.
for phrase in 'data\flist' 'In Explorer' 'File name extensions' 'dir /b' \
    'In PowerShell' 'Set-Content -Encoding UTF8 flist' \
    '"Jpeg files are packed to velkoscr"' 'scrunpack.exe check' 'LICENSE.txt'; do
  check "README.txt tells about $phrase" grep -qF -- "$phrase" <<<"$readme"
done
check "README.txt has no line over 79 characters" \
  test -z "$(awk 'length > 79 {print FNR}' <<<"$readme")"
# scrunpack's commands as README.md gives them, each with its options.
sed -n '/<!-- scrunpack commands -->/,/<!-- end of scrunpack commands -->/p' \
  "$source_dir/README.md" | sed -n 's/^    \(scrunpack [^#]*[^ #]\).*/\1/p' \
  >"$work/scrunpack_commands"
check "README.md has scrunpack's commands" test -s "$work/scrunpack_commands"
while IFS= read -r line; do
  check "README.txt gives \"$line\"" grep -qxF -- "  $line" <<<"$readme"
done <"$work/scrunpack_commands"
check "README.txt speaks of Windows paths, not Linux ones" \
  test -z "$(grep -n 'data/' <<<"$readme")"
# Every problem line of README.md's table, as Windows prints it.
sed -n '/<!-- problem lines -->/,/<!-- end of problem lines -->/p' \
  "$source_dir/README.md" | sed -n 's/^| `\([^`]*\)` |.*/\1/p' |
  sed 's|data/|data\\|' >"$work/problem_lines"
check "README.md has problem lines" test -s "$work/problem_lines"
while IFS= read -r line; do
  check "README.txt lists \"$line\"" grep -qxF -- "  $line" <<<"$readme"
done <"$work/problem_lines"

# The resources of each program, read back with wrestool (icoutils).
for program in scrpack scrunpack; do
  exe=$unpacked/$program.exe
  wrestool -l "$exe" >"$work/$program.resources" 2>&1
  for type_name in 3:icon 14:group_icon 16:version 24:manifest; do
    check "$program.exe has a ${type_name#*:} resource" \
      grep -q -- "--type=${type_name%%:*} " "$work/$program.resources"
  done

  wrestool -x --raw -t16 "$exe" >"$work/$program.version" 2>/dev/null
  python3 - "$work/$program.version" "$version" "$program" <<'EOF_PY'
import struct, sys
data, version, program = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3]
# VS_FIXEDFILEINFO: its signature, then the file and product versions as
# four 16-bit parts each.
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no fixed file info")
ms, ls, pms, pls = struct.unpack_from("<4I", data, at + 8)
want = tuple(int(p) for p in version.split(".")) + (0,)
for name, (hi, lo) in (("file", (ms, ls)), ("product", (pms, pls))):
    got = (hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF)
    if got != want:
        sys.exit("%s version %s, not %s" % (name, got, want))
# The string table, in UTF-16: each key is followed by its value.
text = data.decode("utf-16-le", "replace")
def value(key):
    at = text.find(key + "\0")
    if at < 0:
        return None
    start = at + len(key) + 1
    while text[start] == "\0":
        start += 1
    return text[start:text.find("\0", start)]
expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "scrpack",
            "OriginalFilename": program + ".exe", "CompanyName": "the scrpack authors",
            "LegalCopyright": "Copyright (c) 2026 the scrpack authors, MIT License"}
for key, want_value in expected.items():
    if value(key) != want_value:
        sys.exit("%s is %r, not %r" % (key, value(key), want_value))
if not value("FileDescription"):
    sys.exit("no FileDescription")
EOF_PY
  check "$program.exe: version information from the project version" test $? = 0

  wrestool -x --raw -t24 "$exe" >"$work/$program.manifest" 2>/dev/null
  python3 - "$work/$program.manifest" <<'EOF_PY'
import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
def all_named(local):
    return [e for e in root.iter() if e.tag.split("}")[-1] == local]
levels = [e.get("level") for e in all_named("requestedExecutionLevel")]
if levels != ["asInvoker"]:
    sys.exit("execution level %s" % levels)
systems = {e.get("Id").lower() for e in all_named("supportedOS")}
windows10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
if windows10 not in systems:
    sys.exit("Windows 10 and 11 not among the supported systems %s" % systems)
if [e.text for e in all_named("longPathAware")] != ["true"]:
    sys.exit("not long-path aware")
EOF_PY
  check "$program.exe: manifest asInvoker, for Windows 10 and 11, long-path aware" test $? = 0
done

# The icon shows a glyph of the status window's font at each size: read
# back at 16, 32 and 48 pixels, every size sampled down to 8 x 8 is the
# same glyph, white on black, whole (shifted, never cut).
for program_glyph in scrpack:0x50 scrunpack:0x55; do
  program=${program_glyph%%:*}
  glyph=${program_glyph#*:}
  wrestool -x -t14 "$unpacked/$program.exe" >"$work/$program.ico" 2>/dev/null
  icotool -l "$work/$program.ico" >"$work/$program.icons" 2>&1
  for size in 16 32 48; do
    check "$program.exe: a ${size}x$size icon of 32 bits" \
      grep -q -- "--width=$size --height=$size --bit-depth=32" "$work/$program.icons"
  done
  mkdir -p "$work/$program-icons"
  icotool -x -o "$work/$program-icons" "$work/$program.ico" 2>/dev/null
  shopt -s nullglob
  images=("$work/$program-icons"/*.png)
  shopt -u nullglob
  for image in "${images[@]}"; do
    convert "$image" -compress none "${image%.png}.ppm"
    convert "$image" -alpha extract -compress none "${image%.png}.alpha.pgm"
  done
  python3 - "$source_dir/window/font_cp437.txt" "$glyph" "$work/$program-icons" <<'EOF_PY'
import glob, sys
font, glyph, folder = sys.argv[1:]
lines = open(font).read().split("\n")
header = next(i for i, l in enumerate(lines) if l.split(" ")[0] == glyph)
art = [l[:8] for l in lines[header + 1:header + 9]]
def plain_numbers(path):
    words = [w for l in open(path) for w in l.split("#")[0].split()]
    return int(words[1]), int(words[2]), [int(w) for w in words[4:]]
def pixel_rows(ppm):
    width, height, values = plain_numbers(ppm)
    rows = [[tuple(values[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, rows
def shifted(art, dx, dy):
    out = []
    for y in range(8):
        out.append("".join(art[y - dy][x - dx] if 0 <= y - dy < 8 and 0 <= x - dx < 8 else "."
                           for x in range(8)))
    return out
ink = sum(row.count("#") for row in art)
images = sorted(glob.glob(folder + "/*.ppm"))
if len(images) != 3:
    sys.exit("%d images" % len(images))
for ppm in images:
    width, rows = pixel_rows(ppm)
    _, _, alpha = plain_numbers(ppm[:-4] + ".alpha.pgm")
    if min(alpha) < 255:
        sys.exit("%s: not opaque" % ppm)
    colours = {p for row in rows for p in row}
    if not colours <= {(0, 0, 0), (255, 255, 255)}:
        sys.exit("%s: colours %s besides white and black" % (ppm, colours))
    scale = width // 8
    # Each 8 x 8 block of the image is one pixel of the glyph.
    for y in range(width):
        for x in range(width):
            if rows[y][x] != rows[y - y % scale][x - x % scale]:
                sys.exit("%s: not whole pixels of the glyph" % ppm)
    seen = ["".join("#" if rows[y * scale][x * scale] == (255, 255, 255) else "."
                    for x in range(8)) for y in range(8)]
    if sum(row.count("#") for row in seen) != ink or not any(
            seen == shifted(art, dx, dy) for dx in range(-7, 8) for dy in range(-7, 8)):
        sys.exit("%s shows\n%s\nnot glyph %s\n%s" % (ppm, "\n".join(seen), glyph, "\n".join(art)))
EOF_PY
  check "$program.exe: the icon is glyph $glyph of the font at 16, 32 and 48 pixels" test $? = 0
done

# Both programs run from the unpacked folder: their versions, then a pack
# of the bundled example (no display: the lines go to the console), which
# scrunpack lists and checks against its list.
check "scrpack.exe --version" test \
  "$("${wine_command[@]}" "$unpacked/scrpack.exe" --version 2>/dev/null | tr -d '\r')" = \
  "scrpack $version"
check "scrunpack.exe --version" test \
  "$("${wine_command[@]}" "$unpacked/scrunpack.exe" --version 2>/dev/null | tr -d '\r')" = \
  "scrunpack $version"
cp -r "$source_dir/example" "$work/example"
rm -f "$work/example/velkoscr"
(cd "$work/example" && "${wine_command[@]}" "$unpacked/scrpack.exe" </dev/null \
  >"$work/scrpack.out" 2>/dev/null)
status=$?
check "scrpack.exe packs the example" test $status = 0 -a -s "$work/example/velkoscr"
check "scrpack.exe says it is done" grep -q 'Jpeg files are packed to velkoscr' "$work/scrpack.out"
(cd "$work/example" && "${wine_command[@]}" "$unpacked/scrunpack.exe" check --list . \
  >"$work/check.out" 2>&1)
status=$?
check "scrunpack.exe finds the pack as its list says" test $status = 0
[[ $status != 0 ]] && cat "$work/check.out"
listed=$(cd "$work/example" && "${wine_command[@]}" "$unpacked/scrunpack.exe" list 2>/dev/null |
  tr -d '\r')
check "scrunpack.exe lists sun.jpg" grep -q 'sun\.jpg' <<<"$listed"

# The reader library as README.txt offers it: the header is the project's,
# the .def names the C interface for MSVC's lib tool, and a C program
# built with the import library runs beside the DLL and reads the pack.
reader=$unpacked/reader
check "the zip's scrpack_reader.h is the project's" \
  cmp -s "$reader/scrpack_reader.h" "$source_dir/reader/scrpack_reader.h"
check "scrpack_reader.def exports the C interface" \
  grep -qE '^ *scrpack_reader_open( |@|$)' <(sed -n '/^EXPORTS/,$p' "$reader/scrpack_reader.def")
check "scrpack_reader.def exports nothing else" \
  test -z "$(sed -n '/^EXPORTS/,$p' "$reader/scrpack_reader.def" | sed 1d |
    grep -vE '^ *scrpack_')"
compiler=$(command -v x86_64-w64-mingw32-gcc-posix || command -v x86_64-w64-mingw32-gcc)
if [[ -n $compiler ]]; then
  "$compiler" -o "$reader/read_pack.exe" "$source_dir/tests/consumer/read_pack.c" \
    -I"$reader" -L"$reader" -lscrpack_reader >"$work/consumer.log" 2>&1
  built=$?
  check "a C program builds against the zip's header and import library" test $built = 0
  [[ $built != 0 ]] && cat "$work/consumer.log"
  sun_bytes=$(stat -c %s "$source_dir/example/data/sun.jpg")
  output=$(cd "$work/example" && "${wine_command[@]}" "$reader/read_pack.exe" 2>/dev/null |
    tr -d '\r')
  check "that program reads a picture through libscrpack_reader.dll" \
    grep -q "^sun.jpg: $sun_bytes bytes in place, starting ff d8" <<<"$output"
else
  check "the mingw-w64 C compiler is installed" false
fi

finish_checks
