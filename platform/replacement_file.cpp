/*
 * Writes bytes beside the target and swaps them in: the target is checked, temporaries of killed
 * runs are swept, and the new file is written and synced. The target is then checked again, and
 * the new file is put in place.
 */
#include "platform/replacement_file.h"

#include "platform/signals.h"

namespace scrpack {
namespace platform {

bool writeReplacing(const std::string& target, const std::string& bytes,
                    std::string* reason) {
  *reason = replaceRefusal(target);
  if (!reason->empty()) return false;
  removeStaleReplacements(target);
  NewFile made = createReplacement(target);
  if (!made.file) {
    *reason = made.reason;
    return false;
  }
  removeOnInterrupt(made.name);
  FileHandle& file = *made.file;
  bool done = file.writeAt(0, bytes.data(), bytes.size()) == bytes.size() &&
              file.sync();
  if (!done) *reason = file.failure();
  // The target may have become something else while the bytes went out.
  if (done) {
    *reason = replaceRefusal(target);
    done = reason->empty();
  }
  if (done) done = putInPlace(made, file, target, reason);
  // From here no interrupt removes anything by the temporary name, which after the put names no
  // file of ours.
  removeOnInterrupt(std::string());
  made.file.reset();
  removeTemporaryName(made);
  if (done) syncFolderOf(target);
  return done;
}

}  // namespace platform
}  // namespace scrpack
