#!/usr/bin/env bash
# The packages are the same bytes wherever and whenever they are made: two
# clones of the same commit, at paths of different lengths, packaged one
# after the other under different umasks, time zones and locales, give
# identical .deb files and zip. Where they differ, diffoscope (when
# installed) or a listing of the packages says how.
#
# usage: reproducible_test.sh SOURCE_DIR
# It packages the commit checked out in SOURCE_DIR, not uncommitted work.
set -u
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

if ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  echo "SKIPPED: $source_dir is not a git checkout, so there is no commit to clone"
  exit 77
fi
one=$work/one
two=$work/a/much/longer/path/to/the/second/clone
mkdir -p "$(dirname "$two")"
git clone -q "$source_dir" "$one" && git clone -q "$source_dir" "$two"
check "the commit is cloned twice" test -d "$one/.git" -a -d "$two/.git"

# package CLONE UMASK TZ LOCALE: the clone's packages, their paths in
# CLONE.made.
package() {
  (umask "$2" && cd "$1" && TZ=$3 LC_ALL=$4 scripts/package >"$1.made" 2>"$1.log")
  local status=$?
  check "scripts/package in $(basename "$1") succeeds" test $status = 0
  [[ $status != 0 ]] && tail -40 "$1.log"
}
package "$one" 022 UTC C
package "$two" 077 Pacific/Kiritimati C.UTF-8

made_one=($(grep -E '\.(deb|zip)$' "$one.made"))
check "the .debs and the zip are made" test ${#made_one[@]} = 4
for path in "${made_one[@]}"; do
  name=$(basename "$path")
  other=$(grep -E "/$name\$" "$two.made")
  check "$name is made again" test -n "$other"
  [[ -z $other ]] && continue
  same=true
  cmp -s "$path" "$other" || same=false
  check "$name is the same bytes both times" $same
  $same && echo "same bytes: $(sha256sum <"$path" | cut -d' ' -f1)  $name"
  if ! $same; then
    echo "$(sha256sum "$path")"
    echo "$(sha256sum "$other")"
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$path" "$other" | head -200
    elif [[ $name == *.deb ]]; then
      diff <(dpkg-deb -c "$path") <(dpkg-deb -c "$other") | head -40
    else
      diff <(unzip -lv "$path") <(unzip -lv "$other") | head -40
    fi
  fi
done

finish_checks
