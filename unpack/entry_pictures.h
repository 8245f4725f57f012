// The entries of a pack as pictures: each decoded on every core, handed
// over in slot order, and the problems that `check` reports for them.
#ifndef SCRPACK_UNPACK_ENTRY_PICTURES_H_
#define SCRPACK_UNPACK_ENTRY_PICTURES_H_

#include <functional>
#include <vector>

#include "pictures/contact_sheet.h"
#include "pictures/jpeg_picture.h"
#include "reader/pack_reader.h"
#include "unpack/check_rules.h"

namespace scrpack {
namespace unpack {

// One entry's verdict and, when asked for, its thumbnail.
struct EntryPicture {
  PictureResult result;
  Pixels thumbnail;
  bool readable = true;  // false: the entry lies outside the pack
};

using EntryPictureSink = std::function<void(const PackItem&, EntryPicture&)>;

// Decodes every entry completely, each fitted to the box when the box is
// above 0 x 0, and calls |deliver| for each in slot order. Entries are
// decoded side by side, each from its view of the pack, never copied.
void decodeEntries(const PackReader& pack, int box_width, int box_height,
                   const EntryPictureSink& deliver);

// A problem for every entry that is empty, no JPEG picture or damaged.
// Entries outside the pack are left to the pack's own checks.
std::vector<Finding> checkPictures(const PackReader& pack);

// Every entry as the contact sheet shows it, in slot order.
std::vector<SheetEntry> sheetEntries(const PackReader& pack);

// The rows of the sheet from the first not yet handed over, |rows| of them.
using SheetBand = std::function<void(const Pixels& sheet, int rows)>;

// Draws the contact sheet of every entry and hands each band of finished
// rows to |band| as soon as it is drawn, while the entries below it are
// still being decoded. The entries drawn, with their problems but without
// their thumbnails.
std::vector<SheetEntry> drawSheetInBands(const PackReader& pack,
                                         const SheetBand& band);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_ENTRY_PICTURES_H_
