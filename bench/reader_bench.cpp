// The pack reader's speed from the page cache: a checksum over every entry
// of a pack of 31 entries of 32 MiB, taken through views, through the
// copying reads, through std::ifstream as the reader read before it was
// mapped, and over the same bytes extracted to files and read with read().
// Rounds alternate the ways; the table gives medians and their ratio to
// the extracted files.
//
//   build/bench/reader_bench [-r ROUNDS] [-m MIB_PER_ENTRY]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "reader/pack_reader.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace {

// Entries go into directory slots 1 to 31, so slot 0 stays all zeros in the written pack.
constexpr int kEntries = 31;
// Buffer size for both the part reads and the extracted-file reads; a multiple of 8, so each part
// ends on a word boundary of its entry.
constexpr size_t kPart = 1 << 20;  // the buffer of the reads in parts

// Sums the bytes as 64-bit words; every way must give the same sum.
uint64_t checksum(const unsigned char* data, size_t size, uint64_t sum) {
  // Bytes are summed as little 64-bit words with wrapping addition, so the result depends on where
  // word boundaries fall. Callers that split an entry must split it at multiples of 8: a 32 MiB
  // entry read in 1 MiB parts gives 32 parts of 131072 words each and no tail.
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    // memcpy avoids an unaligned load when data is not 8-byte aligned.
    std::memcpy(&word, data + i, 8);
    sum += word;
  }
  // Only a size that is not a multiple of 8 leaves a tail, which is added byte by byte.
  for (; i < size; ++i) sum += data[i];
  return sum;
}

// The pack path, the extracted file paths and each entry's offset and size in the pack. Only
// throughIfstream uses entries; the other ways find entries through the pack's directory.
struct Setup {
  std::string pack;
  std::vector<std::string> files;
  std::vector<std::pair<int64_t, size_t>> entries;  // offset, size
};

// Writes the pack and the extracted files, with the same random bytes.
Setup makeSetup(const std::filesystem::path& dir, size_t entryBytes) {
  Setup setup;
  setup.pack = (dir / "velkoscr").string();
  // The directory is written first as zeros to reserve its bytes, then written again over them at
  // offset 0 once every entry is encoded.
  std::ofstream pack(setup.pack, std::ios::binary);
  std::vector<unsigned char> directory(kDirectoryLength, 0);
  // A fixed seed gives the same bytes on every run.
  std::mt19937_64 random(1);
  std::vector<unsigned char> bytes(entryBytes);
  int64_t offset = kDirectoryLength;
  pack.write(reinterpret_cast<const char*>(directory.data()),
             static_cast<std::streamsize>(directory.size()));
  for (int k = 1; k <= kEntries; ++k) {
    // Fills only whole words; entryBytes is a whole number of MiB, so no stale bytes remain.
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const uint64_t word = random();
      std::memcpy(&bytes[i], &word, 8);
    }
    PackEntry entry;
    const std::string name = "entry" + std::to_string(k) + ".jpg";
    std::memcpy(entry.name, name.data(), name.size());
    entry.offset = static_cast<int32_t>(offset);
    entry.size = static_cast<int32_t>(entryBytes);
    // Entry k goes into slot k, at byte k × kSlotSize of the directory.
    encodePackEntry(entry, &directory[static_cast<size_t>(k * kSlotSize)]);
    pack.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string file = (dir / name).string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    setup.files.push_back(file);
    setup.entries.emplace_back(offset, entryBytes);
    offset += static_cast<int64_t>(entryBytes);
  }
  // Seeking back to 0 overwrites the zero directory with the encoded one.
  pack.seekp(0);
  pack.write(reinterpret_cast<const char*>(directory.data()),
             static_cast<std::streamsize>(directory.size()));
  // Some writes may fail without a report until the stream is flushed, so its state is checked
  // only here.
  if (!pack.flush()) {
    std::fprintf(stderr, "reader_bench: cannot write %s\n", setup.pack.c_str());
    std::exit(2);
  }
  return setup;
}

// Exits with 2 rather than returning, so a broken way never adds a time to the table.
void fail(const char* what) {
  std::fprintf(stderr, "reader_bench: %s failed\n", what);
  std::exit(2);
}

// Sums the bytes in place, with no copy into a buffer of its own.
uint64_t throughViews(const Setup& setup) {
  PackReader pack;
  if (pack.open(setup.pack) != PackError::kNone) fail("open");
  uint64_t sum = 0;
  for (const PackItem& item : pack.items()) {
    PackView view;
    if (pack.view(item, &view) != PackError::kNone) fail("view");
    sum = checksum(view.data, view.size, sum);
  }
  return sum;
}

uint64_t throughWholeReads(const Setup& setup) {
  PackReader pack;
  if (pack.open(setup.pack) != PackError::kNone) fail("open");
  uint64_t sum = 0;
  // One vector is reused for every entry, so only the first read has to grow it.
  std::vector<unsigned char> bytes;
  for (const PackItem& item : pack.items()) {
    if (pack.read(item, &bytes) != PackError::kNone) fail("read");
    sum = checksum(bytes.data(), bytes.size(), sum);
  }
  return sum;
}

uint64_t throughPartReads(const Setup& setup) {
  PackReader pack;
  if (pack.open(setup.pack) != PackError::kNone) fail("open");
  uint64_t sum = 0;
  std::vector<unsigned char> buffer(kPart);
  for (const PackItem& item : pack.items()) {
    // Reads each entry in kPart slices; the last slice is shorter when the size is not a multiple
    // of kPart.
    for (int64_t start = 0; start < item.size;) {
      const size_t count = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(kPart), item.size - start));
      if (pack.read(item, start, buffer.data(), count) != PackError::kNone) {
        fail("read");
      }
      sum = checksum(buffer.data(), count, sum);
      start += static_cast<int64_t>(count);
    }
  }
  return sum;
}

// What the reader did before: one std::ifstream, a seek and a read of the
// whole entry into a vector.
uint64_t throughIfstream(const Setup& setup) {
  // Finds entries through Setup's offsets, not through the pack's directory.
  std::ifstream file(setup.pack, std::ios::binary);
  uint64_t sum = 0;
  std::vector<unsigned char> bytes;
  for (const auto& entry : setup.entries) {
    bytes.resize(entry.second);
    file.seekg(static_cast<std::streamoff>(entry.first));
    if (!file.read(reinterpret_cast<char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()))) {
      fail("ifstream");
    }
    sum = checksum(bytes.data(), bytes.size(), sum);
  }
  return sum;
}

uint64_t throughFiles(const Setup& setup) {
  uint64_t sum = 0;
  std::vector<unsigned char> buffer(kPart);
  for (const std::string& name : setup.files) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open of a file");
    // Reads until read() returns 0 at end of file; any error exits.
    for (;;) {
      const ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got < 0) fail("read()");
      if (got == 0) break;
      sum = checksum(buffer.data(), static_cast<size_t>(got), sum);
    }
    close(fd);
  }
  return sum;
}

struct Way {
  const char* name;
  std::function<uint64_t(const Setup&)> run;
  std::vector<double> seconds;
};

// For an even count, this takes the upper of the two middle values: for 4 values it takes index 2.
// It needs at least one value, which main's check that rounds is at least 1 ensures.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int run(int rounds, size_t entryBytes) {
  test::TempDir dir;
  std::printf("making a pack of %d x %zu MiB and its files in %s\n", kEntries,
              entryBytes >> 20, dir.path().string().c_str());
  const Setup setup = makeSetup(dir.path(), entryBytes);
  std::vector<Way> ways = {
      {"extracted files, read() 1 MiB", throughFiles, {}},
      {"views (mapped)", throughViews, {}},
      {"copying read, 1 MiB parts", throughPartReads, {}},
      {"copying read, whole entry", throughWholeReads, {}},
      {"std::ifstream, whole entry (before)", throughIfstream, {}},
  };
  // One round unmeasured puts everything in the page cache.
  const uint64_t expected = ways[0].run(setup);
  // Each way runs once, unmeasured, and must give the checksum of the extracted files before any
  // timing starts.
  for (Way& way : ways) {
    if (way.run(setup) != expected) {
      std::fprintf(stderr, "reader_bench: %s gives another checksum\n",
                   way.name);
      return 1;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < ways.size(); ++i) {
      // A different way goes first in each round.
      Way& way = ways[(i + static_cast<size_t>(round)) % ways.size()];
      const auto start = std::chrono::steady_clock::now();
      const uint64_t sum = way.run(setup);
      const std::chrono::duration<double> took =
          std::chrono::steady_clock::now() - start;
      if (sum != expected) fail("checksum");
      way.seconds.push_back(took.count());
    }
  }
  // Every ratio is taken against the median time of the extracted files.
  const double floor = median(ways[0].seconds);
  // At the default 32 MiB per entry, 31 entries make 992 MiB, which is 0.96875 GiB.
  const double gib = static_cast<double>(entryBytes) * kEntries / (1 << 30);
  std::printf("\n%-38s %10s %8s %8s\n", "checksum over every entry",
              "median ms", "GiB/s", "ratio");
  for (const Way& way : ways) {
    const double m = median(way.seconds);
    std::printf("%-38s %10.1f %8.2f %8.2f\n", way.name, m * 1000, gib / m,
                m / floor);
  }
  std::printf("(%d rounds; ratio: to the extracted files read with read())\n",
              rounds);
  return 0;
}

}  // namespace
}  // namespace scrpack

int main(int argc, char** argv) {
  int rounds = 7;
  long mib = 32;
  // Options are read in pairs. An unknown flag, or a last argument without a value, is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-r") == 0) {
      rounds = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "-m") == 0) {
      mib = std::atol(argv[i + 1]);
    }
  }
  // A number that does not parse becomes 0, so it gets the usage message.
  if (rounds < 1 || mib < 1 || mib > 64) {
    std::fprintf(stderr,
                 "usage: reader_bench [-r ROUNDS] [-m MIB_PER_ENTRY (1-64)]\n");
    return 2;
  }
  // At the default, 32 << 20 gives 33554432 bytes per entry.
  return scrpack::run(rounds, static_cast<size_t>(mib) << 20);
}
