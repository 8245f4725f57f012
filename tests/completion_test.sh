#!/usr/bin/env bash
# The bash completion of scrunpack, as bash calls it: words on a command
# line, the completion function, and what it offers. The pack holds names
# with a space and with a pattern's special characters, which must come
# back as one word that selects exactly that entry.
#
# usage: completion_test.sh COMPLETION_FILE SCRPACK SCRUNPACK
set -u
completion=$1
scrpack=$2
scrunpack=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
source "$completion"

mkdir -p "$work/data/holiday" "$work/out"
printf 'x' >"$work/data/sun.jpg"
printf 'y' >"$work/data/sunset.jpg"
printf 'z' >"$work/data/a b.jpg"
printf 'w' >"$work/data/st*r.jpg"
printf 'v' >"$work/data/holiday/beach.jpg"
printf '%s\n' sun.jpg sunset.jpg 'a b.jpg' 'st*r.jpg' holiday/beach.jpg >"$work/data/flist"
(cd "$work" && env -u DISPLAY "$scrpack" </dev/null >/dev/null 2>&1)
check "the test's pack is made" test -s "$work/velkoscr"

# offers WORDS...: what the completion offers for the last word, sorted,
# on one line.
offers() {
  COMP_WORDS=("$scrunpack" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _scrunpack
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs -0 printf '%s' | tr '\n' ' ' | sed 's/ $//'
}

cd "$work" || exit 1
# line | expected (sorted, space separated)
while IFS='|' read -r line expected; do
  eval "words=($line)"
  [[ $line == *' ' || -z $line ]] && words+=("")
  got=$(offers "${words[@]}")
  check "'scrunpack $line' offers '$expected' (got '$got')" test "$got" = "$expected"
done <<'TABLE'
|--help --version check extract list sheet show source
ex|extract
li|list
list --j|--json
extract --f|--file --force
x -|--file --force --help --quiet --stdout --verbose --version -C -O -f -h -q -v
extract velkoscr sun|sun.jpg sunset.jpg
x velkoscr h|holiday/beach.jpg
x -f velkoscr s|st\\\*r.jpg sun.jpg sunset.jpg
extract -C o|out
check --list d|data
list vel|velkoscr
TABLE

# A name offered is one shell word that selects that entry alone.
for prefix in a st; do
  word=$(offers x velkoscr "$prefix")
  eval "pattern=($word)"
  check "the word offered for '$prefix' is one word" test ${#pattern[@]} = 1
  "$scrunpack" extract -C out velkoscr "${pattern[0]}" >/dev/null 2>&1
done
check "the offered word for 'a b.jpg' extracts it" test -f "out/a b.jpg"
check "the offered word for 'st*r.jpg' extracts it" test -f "out/st*r.jpg"
check "and nothing else" test "$(find out -type f | wc -l)" = 2

finish_checks
