#!/usr/bin/env bash
# The README's recipe for packing one's own pictures, run as a user runs
# it: its commands as the README gives them, in a home of pictures in
# subfolders with .jpg, .JPG and .jpeg names beside files that are no
# pictures, with scrpack from the build on the path.
#
# usage: readme_recipe_test.sh README SCRPACK
set -u
readme=$1
scrpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

# The first code block after the heading, without its indent.
awk '/^## Packing your own files/ {inside = 1; next}
     inside && /^    / {print substr($0, 5); seen = 1; next}
     inside && seen && !/^    / {exit}' "$readme" >"$work/recipe.sh"
check "the README has the recipe" grep -q '^scrpack$' "$work/recipe.sh"

home=$work/home
mkdir -p "$home/pictures/2024/beach" "$home/pictures/misc" "$(dirname "$scrpack")"
for file in 2024/a.jpg 2024/beach/B.JPG misc/c.jpeg misc/d.JPEG; do
  convert -size 8x8 xc:gray "$home/pictures/$file"
done
echo notes >"$home/pictures/misc/notes.txt"
echo raw >"$home/pictures/misc/e.png"
mkdir -p "$work/bin"
ln -s "$(cd "$(dirname "$scrpack")" && pwd)/$(basename "$scrpack")" "$work/bin/scrpack"
(cd "$home" && HOME=$home PATH=$work/bin:$PATH env -u DISPLAY bash -e "$work/recipe.sh" \
  </dev/null >"$work/out" 2>&1)
status=$?
check "the recipe runs and scrpack exits 0" test $status = 0
[[ $status != 0 ]] && cat "$work/out"
check "it lists every picture, .jpeg too, in subfolders, sorted" \
  diff -u <(printf '%s\n' 2024/a.jpg 2024/beach/B.JPG misc/c.jpeg misc/d.JPEG) \
  "$home/work/data/flist"
check "the pack is made" test -s "$home/work/velkoscr"

finish_checks
