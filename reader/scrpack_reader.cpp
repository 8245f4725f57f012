// The C interface: a thin layer over PackReader that keeps exceptions and
// C++ types out of the ABI.
#include "reader/scrpack_reader.h"

#include <filesystem>
#include <new>
#include <string>

#include "format/pack_format.h"
#include "reader/mapped_file.h"
#include "reader/pack_reader.h"

// The handle behind the opaque C type holds the reader and a table from slot number to entry. The
// table is filled once, after a successful open.
struct scrpack_reader {
  scrpack::PackReader pack;
  // Holds pointers into pack.items(). They are set only in openWith after the open succeeds; slots
  // without an entry stay null.
  const scrpack::PackItem* bySlot[scrpack::kSlotCount] = {};
};

namespace {

scrpack_error toC(scrpack::PackError error) {
  // Relies on PackError and scrpack_error having the same values in the same order, as the header
  // states.
  return static_cast<scrpack_error>(static_cast<int>(error));
}

const scrpack::PackItem* itemIn(const scrpack_reader* reader, int slot) {
  // Slot 0 and numbers at or past kSlotCount give null without touching the table.
  if (!reader || slot < 1 || slot >= scrpack::kSlotCount) return nullptr;
  return reader->bySlot[slot];
}

// Opens through |opener| into a new handle, or gives the error.
template <typename Opener>
scrpack_error openWith(scrpack_reader** out, Opener opener) {
  // A null output pointer gives SCRPACK_NOT_OPEN without recording any failure reason.
  if (!out) return SCRPACK_NOT_OPEN;
  *out = nullptr;
  // The nothrow new turns running out of memory into an error code rather than an exception
  // crossing the C boundary.
  scrpack_reader* reader = new (std::nothrow) scrpack_reader;
  if (!reader) {
    scrpack::setPackFailure(0, "out of memory");
    return SCRPACK_CANNOT_OPEN;
  }
  scrpack::PackError error;
  // Any std::exception thrown while opening is reported as SCRPACK_CANNOT_OPEN with the reason
  // "out of memory".
  try {
    error = opener(reader->pack);
  } catch (const std::exception&) {
    scrpack::setPackFailure(0, "out of memory");
    error = scrpack::PackError::kCannotOpen;
  }
  if (error != scrpack::PackError::kNone) {
    // A failed open frees the handle, so *out stays null.
    delete reader;
    return toC(error);
  }
  // The slot table is filled only after a successful open.
  for (const scrpack::PackItem& item : reader->pack.items()) {
    reader->bySlot[item.slot] = &item;
  }
  *out = reader;
  return SCRPACK_OK;
}

}  // namespace

extern "C" {

scrpack_error scrpack_reader_open(scrpack_reader** reader, const char* path) {
  // A null path is refused before any handle is made; *reader is still cleared when one is given.
  if (!path) {
    if (reader) *reader = nullptr;
    scrpack::setPackFailure(0, "no path given");
    return SCRPACK_CANNOT_OPEN;
  }
  return openWith(reader, [path](scrpack::PackReader& pack) {
#ifdef _WIN32
    // On Windows the narrow path is read as UTF-8 through u8path, as the header describes.
    return pack.open(std::filesystem::u8path(path));
#else
    return pack.open(std::filesystem::path(path));
#endif
  });
}

scrpack_error scrpack_reader_open_memory(scrpack_reader** reader,
                                         const void* data, size_t size) {
  // The bytes are borrowed, so the caller must keep them alive and unchanged until close.
  return openWith(reader, [data, size](scrpack::PackReader& pack) {
    return pack.openView(data, size);
  });
}

// delete on null does nothing, so closing a null handle is allowed.
void scrpack_reader_close(scrpack_reader* reader) { delete reader; }

int64_t scrpack_reader_length(const scrpack_reader* reader) {
  return reader ? reader->pack.length() : 0;
}

int scrpack_reader_count(const scrpack_reader* reader) {
  return reader ? static_cast<int>(reader->pack.items().size()) : 0;
}

int scrpack_reader_slot(const scrpack_reader* reader, int index) {
  // index counts listed entries from 0, while the result is a slot number. It is 0 when index is
  // out of bounds or reader is null.
  if (!reader || index < 0 || index >= scrpack_reader_count(reader)) return 0;
  return reader->pack.items()[static_cast<size_t>(index)].slot;
}

scrpack_error scrpack_reader_entry(const scrpack_reader* reader, int slot,
                                   const char** name, size_t* name_size,
                                   int32_t* offset, int32_t* size) {
  if (!reader) return SCRPACK_NOT_OPEN;
  const scrpack::PackItem* item = itemIn(reader, slot);
  if (!item) return SCRPACK_NO_ENTRY;
  // The name may hold zero bytes, so callers must use name_size. It stays valid as long as the
  // handle is open.
  if (name) *name = item->name.data();
  if (name_size) *name_size = item->name.size();
  if (offset) *offset = item->offset;
  if (size) *size = item->size;
  return SCRPACK_OK;
}

int scrpack_reader_find_bytes(const scrpack_reader* reader, const char* name,
                              size_t size, int locale_case) {
  // A null name is accepted only with size 0, and then the empty string is searched for.
  if (!reader || (!name && size > 0)) return 0;
  // Building the std::string can throw; the exception is turned into "not found".
  try {
    const scrpack::PackItem* item = reader->pack.find(
        std::string(name ? name : "", size),
        locale_case ? scrpack::NameCase::kLocale : scrpack::NameCase::kAToZ);
    return item ? item->slot : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// The length comes from the terminating zero, so this form cannot match names holding zero bytes.
// It always lowers A-Z only.
int scrpack_reader_find(const scrpack_reader* reader, const char* name) {
  if (!name) return 0;
  return scrpack_reader_find_bytes(reader, name,
                                   std::char_traits<char>::length(name), 0);
}

scrpack_error scrpack_reader_view(const scrpack_reader* reader, int slot,
                                  const unsigned char** data, size_t* size) {
  if (!reader) return SCRPACK_NOT_OPEN;
  const scrpack::PackItem* item = itemIn(reader, slot);
  if (!item) return SCRPACK_NO_ENTRY;
  scrpack::PackView view;
  const scrpack::PackError error = reader->pack.view(*item, &view);
  // Outputs are written only on success, so a failed view leaves the caller's pointers as they
  // were.
  if (error == scrpack::PackError::kNone) {
    if (data) *data = view.data;
    if (size) *size = view.size;
  }
  return toC(error);
}

scrpack_error scrpack_reader_read(const scrpack_reader* reader, int slot,
                                  int64_t start, void* buffer, size_t count) {
  if (!reader) return SCRPACK_NOT_OPEN;
  const scrpack::PackItem* item = itemIn(reader, slot);
  if (!item) return SCRPACK_NO_ENTRY;
  // A null buffer is allowed only for a zero-byte read. Otherwise it is refused before the reader
  // is asked.
  if (!buffer && count > 0) return SCRPACK_OUTSIDE_ENTRY;
  return toC(reader->pack.read(*item, start, buffer, count));
}

const char* scrpack_error_text(scrpack_error error) {
  // SCRPACK_NO_ENTRY is answered here, before describePackError is asked.
  if (error == SCRPACK_NO_ENTRY) return "no entry in that slot";
  return scrpack::describePackError(
      static_cast<scrpack::PackError>(static_cast<int>(error)));
}

// Taken from the latest failure kept by lastPackFailure, like scrpack_last_failure below.
int scrpack_last_system_error(void) {
  return scrpack::lastPackFailure().systemError;
}

const char* scrpack_last_failure(void) { return scrpack::lastPackReason(); }

}  // extern "C"
