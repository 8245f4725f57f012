#!/usr/bin/env bash
# The Windows build judges and draws pictures as the Linux build does: the
# same pack of pictures made here (sound ones in several layouts, damaged
# ones), the same `check` verdicts word for word, and the same contact
# sheet pixel for pixel, written by the Windows Imaging Component's encoder.
#
# usage: wine_pictures_test.sh path/to/scrpack path/to/scrunpack
#                              path/to/scrunpack.exe WINE_COMMAND...
set -u
scrpack=$(readlink -f "$1")
linux_unpack=$(readlink -f "$2")
windows_unpack=$(readlink -f "$3")
shift 3
wine_command=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

mkdir -p "$work/data"
cd "$work/data" || exit 1
convert -size 640x480 xc:'#C83214' baseline.jpg
convert -size 640x480 plasma:fractal -seed 3 -interlace JPEG progressive.jpg
convert -size 320x240 xc:gray60 gray.pgm && cjpeg -grayscale gray.pgm > grey.jpg
convert -size 480x360 plasma:fractal -seed 4 -sampling-factor 1x1 s444.jpg
convert -size 480x360 plasma:fractal -seed 5 ppm:- | cjpeg -sample 2x2 > s420.jpg
convert -size 320x240 plasma:fractal -seed 6 -quality 90 whole.jpg
head -c $(($(stat -c %s whole.jpg) / 2)) whole.jpg > cut.jpg
n=$(stat -c %s whole.jpg)
cp whole.jpg zeroed.jpg
dd if=/dev/zero of=zeroed.jpg bs=1 seek=$((n / 3)) count=$((n / 3)) conv=notrunc 2>/dev/null
convert -size 64x48 xc:red png:png.jpg
: > empty.jpg
convert -size 8x8 xc:white bomb.jpg
python3 - <<'EOF_PY'
b = bytearray(open("bomb.jpg", "rb").read())
i = b.find(b"\xff\xc0")
b[i + 5:i + 9] = bytes([0xFF, 0x04, 0xF6, 0x12])  # 62994 x 65284
open("bomb.jpg", "wb").write(b)
EOF_PY
# Plain arithmetic coding: a few bytes for all of it, and sound.
python3 -c "import sys; sys.stdout.buffer.write(b'P5 8192 8192 255 ' + bytes([128]) * 8192 * 8192)" |
  cjpeg -arithmetic -grayscale > flatarith.jpg
# More scans than any encoder writes: in all (refused before decoding), and
# of one component (refused as the scans come).
{ echo '0: 0 0 0 1;'; for k in $(seq 1 63); do echo "0: $k $k 0 1;"; done; echo '0: 0 0 1 0;'; } > all.scans
convert -size 64x64 xc:gray60 pgm:- | cjpeg -grayscale -scans all.scans > scans.jpg
{ echo '0: 0 0 0 0;'; for k in $(seq 1 16); do echo "0: $k $k 0 0;"; done; } > one.scans
convert -size 64x64 xc:gray60 pgm:- | cjpeg -grayscale -scans one.scans > onescans.jpg
# Cb and Cr never scanned: cut off before their scans.
printf '0: 0 0 0 0; 0: 1 63 0 0; 1: 0 0 0 0; 2: 0 0 0 0;' > p.scans
convert -size 320x240 plasma:fractal -seed 7 ppm:- | cjpeg -scans p.scans > p.jpg
python3 - <<'EOF_PY'
import re
b = open("p.jpg", "rb").read()
s = [m.start() for m in re.finditer(b"\xff\xda", b)]
open("onlyy.jpg", "wb").write(b[:s[2]] + b"\xff\xd9")
EOF_PY
printf '%s\n' baseline.jpg progressive.jpg grey.jpg s444.jpg s420.jpg cut.jpg \
  zeroed.jpg png.jpg empty.jpg bomb.jpg flatarith.jpg scans.jpg onescans.jpg \
  onlyy.jpg > flist
cd "$work" || exit 1
env -u DISPLAY "$scrpack" >/dev/null </dev/null

"$linux_unpack" check > linux.txt
check "Linux check finds problems" test $? = 1
"${wine_command[@]}" "$windows_unpack" check > windows.txt
check "Windows check finds problems" test $? = 1
tr -d '\r' < windows.txt > windows.lf
echo "--- verdicts under wine:"
cat windows.lf
check "the same verdicts" cmp linux.txt windows.lf
check "eight problems" grep -q '14 entries, 8 problems, 0 warnings' windows.lf

"$linux_unpack" sheet -o linux.png
"${wine_command[@]}" "$windows_unpack" sheet -o windows.png
check "Windows sheet is a PNG" sh -c 'file windows.png | grep -q "PNG image data"'
convert linux.png rgb:linux.rgb && convert windows.png rgb:windows.rgb
check "the same sheet, pixel for pixel" cmp linux.rgb windows.rgb
finish_checks
