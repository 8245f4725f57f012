/*
 * Decodes every entry of an open pack through runInOrder. Its first function decodes entry i into
 * done[i] from the pack's own bytes, and its second hands done[i] to a sink and then clears it.
 * checkPictures, sheetEntries and drawSheetInBands are sinks built on this: one turns verdicts
 * into findings, one collects sheet entries with their thumbnails, and one draws each cell as it
 * arrives and passes finished rows on in bands.
 */
#include "unpack/entry_pictures.h"

#include <algorithm>
#include <utility>

#include "pictures/work_pool.h"
#include "unpack/name_text.h"

namespace scrpack {
namespace unpack {

void decodeEntries(const PackReader& pack, int box_width, int box_height,
                   const EntryPictureSink& deliver) {
  const std::vector<PackItem>& items = pack.items();
  // One result per item, each written only by the call for its own index.
  std::vector<EntryPicture> done(items.size());
  runInOrder(
      items.size(),
      [&](size_t i) {
        // Views of an open reader may be taken from any thread at once: the
        // bytes are decoded where they lie, from the mapped file or the
        // pack in memory.
        EntryPicture& out = done[i];
        PackView bytes;
        // inRange is checked first, so view is asked only for items inside the pack. An item
        // outside leaves readable false, with no result and no thumbnail.
        out.readable = pack.inRange(items[i]) &&
                       pack.view(items[i], &bytes) == PackError::kNone;
        if (!out.readable) return;
        out.result = decodePicture(bytes.data, bytes.size, box_width,
                                   box_height, &out.thumbnail);
      },
      [&](size_t i) {
        deliver(items[i], done[i]);
        // Clearing the delivered result drops its pixels now rather than after the whole pack is
        // done.
        done[i] = EntryPicture();
      });
}

std::vector<Finding> checkPictures(const PackReader& pack) {
  std::vector<Finding> findings;
  // A 0 x 0 box asks for verdicts only, with no thumbnails.
  decodeEntries(pack, 0, 0, [&](const PackItem& item, EntryPicture& picture) {
    const std::string verdict = describePicture(picture.result);
    // An empty verdict means a sound picture. Unreadable entries are left to the pack's own
    // checks.
    if (!picture.readable || verdict.empty()) return;
    findings.push_back({Severity::kProblem, item.slot,
                        "slot " + std::to_string(item.slot) + " " +
                            shownName(item.name) + ": " + verdict});
  });
  return findings;
}

namespace {

SheetEntry sheetEntry(const PackItem& item, EntryPicture& picture) {
  SheetEntry entry;
  entry.slot = item.slot;
  entry.name = item.name;
  // An entry outside the pack shows the out-of-range pack error as its problem.
  entry.problem = picture.readable ? describePicture(picture.result)
                                   : describePackError(PackError::kOutOfRange);
  entry.thumbnail = std::move(picture.thumbnail);
  return entry;
}

}  // namespace

std::vector<SheetEntry> sheetEntries(const PackReader& pack) {
  std::vector<SheetEntry> entries;
  entries.reserve(pack.items().size());
  decodeEntries(pack, kThumbWidth, kThumbHeight,
                [&](const PackItem& item, EntryPicture& picture) {
                  entries.push_back(sheetEntry(item, picture));
                });
  return entries;
}

std::vector<SheetEntry> drawSheetInBands(const PackReader& pack,
                                         const SheetBand& band) {
  const SheetLayout layout(pack.items().size());
  Pixels sheet = blankSheet(layout);
  std::vector<SheetEntry> entries;
  entries.reserve(layout.count());
  int rows = 0;  // handed over
  decodeEntries(pack, kThumbWidth, kThumbHeight,
                [&](const PackItem& item, EntryPicture& picture) {
                  entries.push_back(sheetEntry(item, picture));
                  // Draws only the cell of the entry just added, then drops its thumbnail, so the
                  // entries returned carry none.
                  drawCells(layout, entries, entries.size() - 1, &sheet);
                  entries.back().thumbnail = Pixels();
                  const int drawn = layout.rowsDrawn(entries.size());
                  // rows counts the sheet rows already handed over. Only rows newly finished by
                  // this cell go out, and nothing goes out when the cell finished no row.
                  if (drawn > rows) band(sheet, drawn - rows);
                  rows = std::max(rows, drawn);
                });
  // Rows that no cell finished go out last, which for an empty pack is the whole sheet.
  if (rows < sheet.height) band(sheet, sheet.height - rows);
  return entries;
}

}  // namespace unpack
}  // namespace scrpack
