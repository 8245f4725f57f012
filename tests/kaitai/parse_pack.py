#!/usr/bin/env python3
"""Parses a pack with the Python reader that compile.js made from
docs/velkoscr.ksy, on the system's kaitaistruct runtime, and prints its
entries as JSON in the form of parse_pack.js.

usage: parse_pack.py DIR_OF_velkoscr.py PACK
"""
import json
import sys

sys.path.insert(0, sys.argv[1])
from velkoscr import Velkoscr  # noqa: E402  (made by compile.js)

pack = Velkoscr.from_file(sys.argv[2])
entries = []
for index, slot in enumerate(pack.slots):
    if index == 0 or slot.is_empty:
        continue
    body = slot.body
    entries.append({
        "slot": index,
        "name": slot.name.rstrip(b"\0").decode("latin-1"),
        "offset": slot.ofs_body,
        "size": slot.len_body,
        "body": None if body is None else body.hex(),
    })
pack.close()
print(json.dumps(entries))
