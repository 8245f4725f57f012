/*
 * Checks FileStream against real files in a temporary folder: inert behaviour after a failed open,
 * update mode, zero padding past the end, and how buffered and direct writes mix with copies.
 */
#include "pack/file_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace scrpack {
namespace {

using platform::OpenMode;
using test::TempDir;

TEST(FileStream, ClosedStreamIsInert) {
  TempDir dir;
  FileStream stream;
  // The parent folders do not exist, so the open fails; the last check shows that nothing was
  // created along the way.
  stream.open((dir.path() / "no" / "such" / "dir" / "f").string(),
              OpenMode::kUpdate);
  EXPECT_FALSE(stream.isOpen());
  EXPECT_EQ(stream.length(), 0);
  unsigned char buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(stream.readPadded(buffer, 4), 0u);
  // readPadded on a closed stream must not even zero the buffer.
  EXPECT_EQ(buffer[0], 1) << "a closed stream delivers nothing";
  stream.write("x", 1);
  stream.seek(10);
  stream.close();
  EXPECT_FALSE(dir.exists("no"));
}

TEST(FileStream, UpdateModeCreatesButNeverShortens) {
  TempDir dir;
  const std::string path = (dir.path() / "f").string();
  {
    FileStream stream;
    stream.open(path, OpenMode::kUpdate);
    ASSERT_TRUE(stream.isOpen());
    stream.write("0123456789", 10);
  }
  EXPECT_EQ(dir.read("f"), "0123456789");
  {
    FileStream stream;
    // Reopening in update mode keeps all 10 bytes; the write at 2 changes only two of them.
    stream.open(path, OpenMode::kUpdate);
    EXPECT_EQ(stream.length(), 10);
    stream.seek(2);
    stream.write("ab", 2);
  }
  EXPECT_EQ(dir.read("f"), "01ab456789");
}

TEST(FileStream, DirectoryIsNoFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  // A folder is refused in read mode and in update mode alike.
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kUpdate}) {
    FileStream stream;
    stream.open((dir.path() / "sub").string(), mode);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.length(), 0);
  }
}

TEST(FileStream, BytesPastTheEndReadAsZero) {
  TempDir dir;
  dir.write("f", "abc");
  FileStream stream;
  stream.open((dir.path() / "f").string(), OpenMode::kRead);
  std::string buffer(6, 'z');
  // Only the 3 real bytes are counted, yet all 6 are filled, the last 3 with zeros.
  EXPECT_EQ(stream.readPadded(&buffer[0], buffer.size()), 3u);
  EXPECT_EQ(buffer, std::string("abc\0\0\0", 6));
}

TEST(FileStream, BufferedWritesAndReadsAgreeAcrossLargeBlocks) {
  // Mixed small and large writes, a seek back over buffered bytes, and a
  // read of what was just written.
  TempDir dir;
  std::string expected;
  FileStream stream;
  stream.open((dir.path() / "f").string(), OpenMode::kUpdate);
  // 48 bytes are buffered, then 300000 flushes them and goes direct. Then 5 are buffered, and
  // 131072 and 131071 each flush and go direct. The 2 stay pending until the seek to 40 writes out
  // of line and forces a flush.
  const std::vector<size_t> sizes = {1, 47, 300000, 5, 131072, 131071, 2};
  char fill = 'a';
  for (size_t size : sizes) {
    const std::string chunk(size, fill++);
    stream.write(chunk.data(), chunk.size());
    expected += chunk;
  }
  EXPECT_EQ(stream.length(), static_cast<int64_t>(expected.size()));
  stream.seek(40);
  stream.write("XY", 2);
  expected.replace(40, 2, "XY");
  stream.seek(30);
  std::string back(20, '\0');
  // The read flushes the pending "XY" first, so it must return it.
  stream.readPadded(&back[0], back.size());
  EXPECT_EQ(back, expected.substr(30, 20));
  stream.close();
  EXPECT_EQ(dir.read("f"), expected);
}

TEST(FileStream, CopyToAppendsAfterBufferedBytesAndZeroFillsPastTheEnd) {
  TempDir dir;
  const std::string source(200000, 's');
  dir.write("source", source);
  FileStream input;
  input.open((dir.path() / "source").string(), OpenMode::kUpdate);
  FileStream output;
  output.open((dir.path() / "pack").string(), OpenMode::kUpdate);
  output.write("head", 4);  // still buffered when the copy starts
  input.seek(10);
  input.copyTo(output, 100);
  // Only 199890 bytes remain after position 110, so the last 110 arrive as zeros; the length is 4
  // + 100 + 199890 + 110.
  input.copyTo(output, 200000);  // runs 110 bytes past the end
  EXPECT_EQ(output.length(), 4 + 200000 + 100);
  output.write("tail", 4);
  output.close();
  const std::string expected = "head" + source.substr(10, 100) +
                               source.substr(110) + std::string(110, '\0') +
                               "tail";
  EXPECT_EQ(dir.read("pack"), expected);
}

}  // namespace
}  // namespace scrpack
