/*
 * Builds packs in memory with PackBuilder and tests the picture pass over them. The first test
 * puts sound, cut, fake, non-JPEG, empty and out-of-range entries side by side. It checks that
 * checkPictures reports only the four bad readable ones, in slot order, and that decodeEntries
 * delivers every slot in order. The second test reassembles the bands of drawSheetInBands and
 * compares them with the sheet drawn whole.
 */
#include "unpack/entry_pictures.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/pack_builder.h"

namespace scrpack {
namespace unpack {
namespace {

using test::PackBuilder;
using test::tinyJpeg;

TEST(EntryPictures, EveryEntryIsJudgedAsAPictureInSlotOrder) {
  const std::string good = tinyJpeg();
  // Dropping the last 20 bytes makes the decoder stop before the picture ends.
  const std::string cut = good.substr(0, good.size() - 20);
  const std::string fake = test::jpegLike("abc");
  const std::string text = "plain text";
  // Entries are laid back to back from offset 1536, each starting at the previous one's end; the
  // empty entry adds 0.
  int32_t at = 1536;
  PackBuilder builder;
  const std::pair<const char*, const std::string*> files[] = {
      {"good.jpg", &good},
      {"cut.jpg", &cut},
      {"fake.jpg", &fake},
      {"text.jpg", &text},
      {"empty.jpg", nullptr}};
  std::string data;
  int slot = 1;
  for (const auto& file : files) {
    const int32_t size =
        file.second ? static_cast<int32_t>(file.second->size()) : 0;
    builder.slot(slot++, file.first, at, size);
    if (file.second) data += *file.second;
    at += size;
  }
  // Declared 1000 bytes long at the end of the data, so it lies outside the pack.
  builder.slot(slot, "outside.jpg", at, 1000);  // past the end
  const std::string bytes = builder.data(data).bytes();
  PackReader pack;
  ASSERT_EQ(pack.openBytes(bytes.data(), bytes.size()), PackError::kNone);

  // Slot 1 is sound and slot 6 lies outside, so neither gives a finding.
  const std::vector<Finding> found = checkPictures(pack);
  const char* expected[] = {
      "slot 2 cut.jpg: damaged picture (Premature end of JPEG file)",
      "slot 3 fake.jpg: not a JPEG picture",
      "slot 4 text.jpg: not a JPEG picture",
      "slot 5 empty.jpg: empty (size 0)",
  };
  ASSERT_EQ(found.size(), 4u);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].severity, Severity::kProblem);
    EXPECT_EQ(found[i].slot, static_cast<int>(i) + 2);
    // rfind at position 0 checks only that the message starts with the expected text, so the
    // decoder may add more after it.
    EXPECT_EQ(found[i].message.rfind(expected[i], 0), 0u) << found[i].message;
  }

  std::vector<int> order;
  decodeEntries(pack, 16, 16, [&](const PackItem& item, EntryPicture& p) {
    order.push_back(item.slot);
    if (item.slot == 1) {
      EXPECT_EQ(p.result.status, PictureStatus::kSound);
      EXPECT_EQ(p.thumbnail.width, 8);
      EXPECT_EQ(p.thumbnail.height, 8);
    }
    // Only slot 6, the entry past the end, is unreadable; it is still delivered in its turn.
    EXPECT_EQ(p.readable, item.slot != 6);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The sheet handed over band by band, each band once its row of cells is
// drawn, is the sheet drawn whole; the empty pack is one band.
TEST(EntryPictures, SheetBandsFollowTheRowsOfCellsAndMakeTheWholeSheet) {
  const std::string good = tinyJpeg();
  const std::string light = tinyJpeg(true);
  // The counts cover an empty pack, one entry, exactly one row of six cells, a partial second row,
  // and three rows for 13 ((13 + 5) / 6).
  for (int count : {0, 1, 6, 8, 13}) {
    PackBuilder builder;
    std::string data;
    int32_t at = 1536;
    for (int slot = 1; slot <= count; ++slot) {
      // Every third slot uses the light picture, so neighbouring cells differ.
      const std::string& bytes = slot % 3 == 0 ? light : good;
      builder.slot(slot, "p" + std::to_string(slot) + ".jpg", at,
                   static_cast<int32_t>(bytes.size()));
      data += bytes;
      at += static_cast<int32_t>(bytes.size());
    }
    const std::string pack_bytes = builder.data(data).bytes();
    PackReader pack;
    ASSERT_EQ(pack.openBytes(pack_bytes.data(), pack_bytes.size()),
              PackError::kNone);
    const SheetLayout layout(static_cast<size_t>(count));
    Pixels banded;
    std::vector<int> bands;
    const std::vector<SheetEntry> drawn =
        drawSheetInBands(pack, [&](const Pixels& sheet, int rows) {
          // This band starts where the earlier bands ended. Copying its rows at the moment of the
          // call means any row drawn over later would differ from the whole sheet.
          const int first = std::accumulate(bands.begin(), bands.end(), 0);
          banded.width = sheet.width;
          banded.height = first + rows;
          banded.data.insert(banded.data.end(),
                             sheet.data.begin() + first * sheet.width,
                             sheet.data.begin() + (first + rows) * sheet.width);
          bands.push_back(rows);
        });
    ASSERT_EQ(drawn.size(), static_cast<size_t>(count));
    // All pictures here are sound, so no entry has a problem.
    for (const SheetEntry& entry : drawn) EXPECT_EQ(entry.problem, "");
    const Pixels whole = drawSheet(sheetEntries(pack));
    EXPECT_EQ(banded.width, whole.width) << count;
    EXPECT_EQ(banded.height, whole.height) << count;
    EXPECT_TRUE(banded.data == whole.data) << count;
    // One band per row of cells, each as soon as the row is whole.
    const size_t rows_of_cells =
        static_cast<size_t>(count == 0 ? 1 : (count + 5) / 6);
    // The empty pack still gives one band: its blank sheet.
    EXPECT_EQ(bands.size(), rows_of_cells) << count;
    // Every band but the last is exactly one row of cells. The last may also carry rows no cell
    // finished.
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
      EXPECT_EQ(bands[i], layout.rowsDrawn(6)) << count;
    }
  }
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
