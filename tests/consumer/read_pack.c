/* A C program of someone else's that reads a picture from velkoscr through
 * the installed C interface, without copying it. */
#include <scrpack_reader.h>
#include <stdio.h>

int main(void) {
  scrpack_reader* pack;
  const scrpack_error error = scrpack_reader_open(&pack, "velkoscr");
  if (error != SCRPACK_OK) {
    printf("velkoscr: %s (%s)\n", scrpack_error_text(error),
           scrpack_last_failure());
    return 1;
  }
  const int slot = scrpack_reader_find(pack, "Sun.jpg");
  const unsigned char* jpeg;
  size_t size;
  if (slot > 0 && scrpack_reader_view(pack, slot, &jpeg, &size) == SCRPACK_OK) {
    printf("sun.jpg: %zu bytes in place, starting %02x %02x\n", size, jpeg[0],
           jpeg[1]);
  }
  scrpack_reader_close(pack);
  return 0;
}
