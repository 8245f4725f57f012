/* Reads the pack file "velkoscr" that scrpack writes, from C or from any
 * language that calls C (Python's ctypes, for one). Link with
 * libscrpack_reader (pkg-config --libs scrpack).
 *
 * A damaged or hostile pack gives an error code, never a crash or a read
 * outside the pack. Every function that takes a const handle may be called
 * from any number of threads at once on one open reader;
 * scrpack_reader_close must not overlap with any other use of its handle.
 *
 *   scrpack_reader* pack;
 *   if (scrpack_reader_open(&pack, "velkoscr") != SCRPACK_OK) ...
 *   int slot = scrpack_reader_find(pack, "Title.JPG");
 *   const unsigned char* bytes;
 *   size_t size;
 *   if (slot > 0 &&
 *       scrpack_reader_view(pack, slot, &bytes, &size) == SCRPACK_OK) ...
 *   scrpack_reader_close(pack);
 */
#ifndef SCRPACK_READER_SCRPACK_READER_H_
#define SCRPACK_READER_SCRPACK_READER_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(SCRPACK_READER_BUILDING)
#define SCRPACK_READER_API __declspec(dllexport)
#else
#define SCRPACK_READER_API __declspec(dllimport)
#endif
#elif defined(SCRPACK_READER_BUILDING)
#define SCRPACK_READER_API __attribute__((visibility("default")))
#else
#define SCRPACK_READER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct scrpack_reader scrpack_reader;

/* The same codes, in the same order, as the C++ PackError. */
typedef enum scrpack_error {
  SCRPACK_OK = 0,
  SCRPACK_CANNOT_OPEN = 1,   /* cannot be opened, or is not a file */
  SCRPACK_CANNOT_READ = 2,   /* reading the file failed */
  SCRPACK_TOO_SHORT = 3,     /* shorter than the directory: not a pack */
  SCRPACK_NOT_OPEN = 4,      /* no reader given */
  SCRPACK_OUT_OF_RANGE = 5,  /* the entry lies outside the data area */
  SCRPACK_OUTSIDE_ENTRY = 6, /* the bytes asked for lie outside the entry */
  SCRPACK_NO_ENTRY = 7       /* no entry in that slot */
} scrpack_error;

/* Opens the pack at |path| and maps it; *reader is null on failure. The
 * path is in the system's narrow encoding, UTF-8 on Windows. Only a regular
 * file is opened; anything else fails at once, without waiting. */
SCRPACK_READER_API scrpack_error scrpack_reader_open(scrpack_reader** reader,
                                                     const char* path);
/* Reads |size| bytes at |data| in place: the caller keeps them alive and
 * unchanged until the reader is closed. */
SCRPACK_READER_API scrpack_error scrpack_reader_open_memory(
    scrpack_reader** reader, const void* data, size_t size);
/* Closes the pack and frees the reader; null is allowed. */
SCRPACK_READER_API void scrpack_reader_close(scrpack_reader* reader);

/* The pack's length in bytes; the number of entries, and the slot (1-31)
 * of the |index|-th of them (0 when |index| is past the last). */
SCRPACK_READER_API int64_t scrpack_reader_length(const scrpack_reader* reader);
SCRPACK_READER_API int scrpack_reader_count(const scrpack_reader* reader);
SCRPACK_READER_API int scrpack_reader_slot(const scrpack_reader* reader,
                                           int index);

/* The entry in |slot|: its stored name (not zero-terminated: it may hold
 * zero bytes) valid while the reader is open, its offset and its size as
 * the pack gives them. Any output may be null. */
SCRPACK_READER_API scrpack_error
scrpack_reader_entry(const scrpack_reader* reader, int slot, const char** name,
                     size_t* name_size, int32_t* offset, int32_t* size);
/* The slot of the first entry stored under the zero-terminated |name|
 * (lowered A-Z and cut to 39 bytes, as scrpack stores it), or 0. */
SCRPACK_READER_API int scrpack_reader_find(const scrpack_reader* reader,
                                           const char* name);
/* The same for |size| bytes of |name|, which may hold zero bytes; with
 * |locale_case| non-zero also lowering, in a name that is not UTF-8, the
 * bytes above 0x7F that the caller's LC_CTYPE locale calls upper case, as
 * scrpack did in it. */
SCRPACK_READER_API int scrpack_reader_find_bytes(const scrpack_reader* reader,
                                                 const char* name, size_t size,
                                                 int locale_case);

/* The contents of the entry in |slot| in place, without a copy: valid
 * until the reader is closed. */
SCRPACK_READER_API scrpack_error
scrpack_reader_view(const scrpack_reader* reader, int slot,
                    const unsigned char** data, size_t* size);
/* Copies |count| bytes from byte |start| of the entry in |slot|. */
SCRPACK_READER_API scrpack_error
scrpack_reader_read(const scrpack_reader* reader, int slot, int64_t start,
                    void* buffer, size_t count);

/* A short English description of |error|. */
SCRPACK_READER_API const char* scrpack_error_text(scrpack_error error);
/* Why the latest SCRPACK_CANNOT_OPEN or SCRPACK_CANNOT_READ on the calling
 * thread happened: the system's error number (errno, or GetLastError() on
 * Windows; 0 when no system call failed) and its words ("not a file"),
 * valid until the thread's next failure. */
SCRPACK_READER_API int scrpack_last_system_error(void);
SCRPACK_READER_API const char* scrpack_last_failure(void);

#ifdef __cplusplus
}
#endif

#endif /* SCRPACK_READER_SCRPACK_READER_H_ */
