#!/usr/bin/env python3
"""Reads a pack through the C interface of the scrpack reader, with ctypes.

usage: read_pack.py LIBRARY PACK NAME
  LIBRARY  libscrpack_reader.so.1 (libscrpack_reader.dll on Windows)
  PACK     the pack file, e.g. velkoscr
  NAME     an entry's name as listed, e.g. Sun.jpg
"""
import ctypes
import os
import sys

if len(sys.argv) != 4:
    print(__doc__.strip(), file=sys.stderr)
    sys.exit(2)
library_path, pack_path, name = sys.argv[1:4]
lib = ctypes.CDLL(library_path)
reader_p = ctypes.c_void_p
lib.scrpack_reader_open.argtypes = [ctypes.POINTER(reader_p), ctypes.c_char_p]
lib.scrpack_reader_close.argtypes = [reader_p]
lib.scrpack_reader_count.argtypes = [reader_p]
lib.scrpack_reader_slot.argtypes = [reader_p, ctypes.c_int]
lib.scrpack_reader_entry.argtypes = [
    reader_p, ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_int32),
    ctypes.POINTER(ctypes.c_int32)]
lib.scrpack_reader_find.argtypes = [reader_p, ctypes.c_char_p]
lib.scrpack_reader_view.argtypes = [
    reader_p, ctypes.c_int, ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
    ctypes.POINTER(ctypes.c_size_t)]
lib.scrpack_error_text.restype = ctypes.c_char_p
lib.scrpack_last_failure.restype = ctypes.c_char_p

pack = reader_p()
error = lib.scrpack_reader_open(ctypes.byref(pack), os.fsencode(pack_path))
if error != 0:
    sys.exit("%s: %s (%s)" % (pack_path, lib.scrpack_error_text(error).decode(),
                              lib.scrpack_last_failure().decode()))
try:
    for index in range(lib.scrpack_reader_count(pack)):
        slot = lib.scrpack_reader_slot(pack, index)
        stored, length = ctypes.c_char_p(), ctypes.c_size_t()
        offset, size = ctypes.c_int32(), ctypes.c_int32()
        lib.scrpack_reader_entry(pack, slot, ctypes.byref(stored),
                                 ctypes.byref(length), ctypes.byref(offset),
                                 ctypes.byref(size))
        entry_name = ctypes.string_at(stored, length.value)  # may hold zeros
        print("slot %d: %d bytes %r" % (slot, size.value, entry_name))

    slot = lib.scrpack_reader_find(pack, os.fsencode(name))
    data, size = ctypes.POINTER(ctypes.c_ubyte)(), ctypes.c_size_t()
    if slot == 0 or lib.scrpack_reader_view(pack, slot, ctypes.byref(data),
                                            ctypes.byref(size)) != 0:
        sys.exit("%s: not in the pack" % name)
    # A view: the bytes in place, valid until the pack is closed.
    picture = ctypes.string_at(data, size.value)
    print("%s: %d bytes, starts with %s" % (name, len(picture),
                                             picture[:2].hex()))
finally:
    lib.scrpack_reader_close(pack)
