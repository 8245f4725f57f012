#!/usr/bin/env bash
# The Kaitai Struct description of the pack, docs/velkoscr.ksy, held
# against packs that scrpack makes: compiled with the pinned compiler
# (tests/kaitai) into a JavaScript reader and a Python one, run on the
# pinned JavaScript runtime and on the system's python3-kaitaistruct, each
# must find every entry that "scrunpack list --json" finds, with the same
# slot, name, offset and size, and the contents of each listed file where
# the entry says.
#
# usage: kaitai_test.sh SCRPACK SCRUNPACK KSY
set -u
scrpack=$(readlink -f "$1")
scrunpack=$(readlink -f "$2")
ksy=$(readlink -f "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/checks.sh"

if [[ ! -d $here/kaitai/node_modules/kaitai-struct-compiler ]]; then
  echo "the Kaitai Struct compiler is not installed: (cd tests/kaitai && npm ci)"
  exit 1
fi

node "$here/kaitai/compile.js" "$ksy" "$work/readers" javascript python \
  >"$work/compiled.txt"
check "the description compiles for JavaScript and Python" test $? = 0
check "a JavaScript reader is made" test -s "$work/readers/Velkoscr.js"
check "a Python reader is made" test -s "$work/readers/velkoscr.py"
# The Python reader runs on Debian's python3 with its python3-kaitaistruct,
# which is what users install, whatever python3 comes first on the path.
system_python=/usr/bin/python3

# pack_and_compare NAME: packs $work/NAME/data/flist, then compares.
pack_and_compare() {
  local dir=$work/$1
  (cd "$dir" && env -u DISPLAY "$scrpack" </dev/null >/dev/null)
  (cd "$dir" && "$scrunpack" list --json) >"$dir/scrunpack.json"
  node "$here/kaitai/parse_pack.js" "$work/readers/Velkoscr.js" "$dir/velkoscr" \
    >"$dir/javascript.json"
  check "$1: the JavaScript reader parses the pack" test -s "$dir/javascript.json"
  "$system_python" "$here/kaitai/parse_pack.py" "$work/readers" "$dir/velkoscr" >"$dir/python.json"
  check "$1: the Python reader parses the pack" test -s "$dir/python.json"
  local language
  for language in javascript python; do
    python3 - "$dir" "$language" <<'EOF_PY'
import json, sys
dir, language = sys.argv[1:]
listed = json.load(open(dir + "/scrunpack.json"))
parsed = json.load(open(dir + "/" + language + ".json"))
# scrunpack gives a name's exact bytes in hex; the readers one character
# per byte.
listed_fields = lambda e: (e["slot"], bytes.fromhex(e["name_hex"]), e["offset"], e["size"])
parsed_fields = lambda e: (e["slot"], e["name"].encode("latin-1"), e["offset"], e["size"])
if [listed_fields(e) for e in listed] != [parsed_fields(e) for e in parsed]:
    sys.exit("entries differ:\n%s\n%s" % (listed, parsed))
pack = open(dir + "/velkoscr", "rb").read()
for entry in parsed:
    body = bytes.fromhex(entry["body"] or "")
    if body != pack[entry["offset"]:entry["offset"] + entry["size"]]:
        sys.exit("slot %d: body is not where the entry says" % entry["slot"])
EOF_PY
    check "$1: the $language reader and scrunpack agree on every entry" test $? = 0
  done
}

# The bundled example: pictures with capitals in their names.
cp -r "$here/../example" "$work/example"
rm -f "$work/example/velkoscr"
pack_and_compare example

# Names that test the edges: bytes above 0x7F, a 45-byte name, a blank
# line, a missing file, a file listed twice, and more names than slots.
mkdir -p "$work/edges/data"
{
  printf 'Caf\xe9.JPG\n'
  printf '%s\n' "$(printf 'n%.0s' {1..45}).jpg"
  printf '\n'
  printf 'missing.jpg\n'
  for i in $(seq 1 30); do printf 'p%02d.jpg\n' "$i"; done
  printf 'p01.jpg\n'
} >"$work/edges/data/flist"
printf '\xff\xd8caf\xe9\xff\xd9' >"$work/edges/data/Caf"$'\xe9'".JPG"
head -c 100 /dev/urandom >"$work/edges/data/$(printf 'n%.0s' {1..45}).jpg"
for i in $(seq 1 30); do head -c $((i * 7)) /dev/urandom >"$work/edges/data/p$(printf %02d "$i").jpg"; done
pack_and_compare edges

finish_checks
