/*
 * Writes the pack file velkoscr, either into a replacement file that is then put in place, or
 * straight over the old pack when no replacement can be made. beginDirectoryPass chooses the
 * route; on the in-place route endPass closes the stream, and beginCopyPass reopens it and checks
 * that it is the same file. finish trims, syncs and places the result, copying the replacement
 * over the old pack when it cannot be put in place. Along the way it sets what an interrupt does
 * and reports each problem once through problems_.
 */
#include "pack/pack_file.h"

#include "list/list_reader.h"
#include "pack/problems.h"
#include "platform/signals.h"

namespace scrpack {

const char kPackPath[] = "velkoscr";

PackFile::~PackFile() {
  // A replacement file that was never placed is removed.
  if (temporary_) dropTemporary();
}

void PackFile::say(const char* phrase, const std::string& reason) {
  problems_.say(platform::shownPath(kPackPath), phrase, reason);
}

void PackFile::dropTemporary() {
  stream_.close();
  platform::removeOnInterrupt(std::string());
  platform::removeTemporaryName(new_);
  temporary_ = false;
}

const char* PackFile::interruptedPhrase() const {
  // The interrupt message tells whether the new pack is complete, or else whether the old one was
  // already partly overwritten.
  if (placed_) return kInterruptedComplete;
  return overwritten_ ? kInterruptedIncomplete : kInterruptedLeft;
}

void PackFile::setInterruptNotice() const {
  platform::setInterruptNotice(standardErrorLine(
      problemLine(platform::shownPath(kPackPath), interruptedPhrase())));
}

bool PackFile::abandon() {
  // Without a replacement file there is nothing to drop, and the in-place state stays as it is.
  if (!temporary_) return false;
  dropTemporary();
  writable_ = false;
  return true;
}

bool PackFile::openInPlace() {
  const platform::OpenOutcome opened =
      stream_.open(kPackPath, platform::OpenMode::kUpdate, platform::kNoFollow);
  // Only an opened or created file counts; any other outcome is reported with the system's reason.
  if (opened == platform::OpenOutcome::kOpened ||
      opened == platform::OpenOutcome::kCreated) {
    id_ = stream_.id();
    overwritten_ = true;
    return true;
  }
  stream_.close();
  say(kPackCannotBeWritten, stream_.openReason());
  return false;
}

void PackFile::beginDirectoryPass() {
  // A kDenied outcome falls through to writing in place, just as when replacing is not allowed at
  // all.
  if (platform::mayReplace(kPackPath)) {
    platform::removeStaleReplacements(kPackPath);
    new_ = platform::createReplacement(kPackPath);
    switch (new_.outcome) {
      case platform::NewFileOutcome::kMade:
        platform::removeOnInterrupt(new_.name);
        stream_.adoptFile(std::move(new_.file));
        temporary_ = true;
        writable_ = true;
        return;
      case platform::NewFileOutcome::kFailed:
        // Writing in place would put the old pack at stake for a failure
        // that has nothing to do with the folder's leave.
        say(kPackCannotBeWritten, new_.reason);
        return;
      case platform::NewFileOutcome::kDenied:
        break;
    }
  }
  // The old pack is the only copy from here on: an interrupt waits until
  // it is whole again.
  platform::setInterruptCourse(platform::InterruptCourse::kHold);
  writable_ = openInPlace();
  if (!writable_) {
    // The old pack was never opened for writing, so an interrupt can again end the run at once.
    platform::setInterruptCourse(platform::InterruptCourse::kExitAtOnce);
  }
}

void PackFile::endPass() {
  if (temporary_) {
    // The replacement stays open for the copy pass; an in-place pack is closed so beginCopyPass
    // can reopen it.
    stream_.handle();  // writes out what is buffered
  } else {
    stream_.close();
  }
  checkWrites();
}

void PackFile::beginCopyPass() {
  if (!writable_ || temporary_) return;
  stream_.open(kPackPath, platform::OpenMode::kRewrite, platform::kNoFollow);
  // A different id means velkoscr was swapped for another file between the passes, so writing
  // stops and this is reported.
  if (stream_.isOpen() && stream_.id() == id_) return;
  stream_.close();
  writable_ = false;
  say(kPackReplaced);
}

void PackFile::checkWrites() {
  // Only the first write failure is reported; the stream keeps its record even after close.
  if (writeFailed_ || !stream_.writeFailed()) return;
  writeFailed_ = true;
  say(temporary_ ? kPackWriteFailedLeft : kPackIncomplete,
      stream_.writeFailure());
}

void PackFile::finish(int64_t end, bool listChanged) {
  if (writable_) {
    // An old pack written in place keeps no bytes past the new end.
    if (!temporary_ && stream_.length() > end) stream_.resize(end);
    stream_.sync();
    checkWrites();
  }
  if (!temporary_) {
    stream_.close();
    if (writable_ && listChanged) {
      problems_.say(platform::shownPath(kListPath), kListChangedInPlace);
    }
    // The pack counts as placed only when it was writable and no write failed.
    placed_ = writable_ && !writeFailed_;
    return;
  }
  if (writeFailed_) {
    dropTemporary();
    return;
  }
  if (listChanged) {
    dropTemporary();
    problems_.say(platform::shownPath(kListPath), kListChangedLeft);
    return;
  }
  std::string reason;
  platform::FileHandle* file = stream_.handle();
  // When the replacement cannot be put in place, its bytes are copied over the old pack instead.
  if (!file || !platform::putInPlace(new_, *file, kPackPath, &reason)) {
    copyInPlace();
    return;
  }
  // The new pack is in place: whatever comes now, the run has earned its
  // status.
  placed_ = true;
  setInterruptNotice();
  platform::setInterruptCourse(platform::InterruptCourse::kEarned,
                               problems_.exitStatus());
  platform::removeOnInterrupt(std::string());
  temporary_ = false;
  stream_.close();
  platform::syncFolderOf(kPackPath);
}

void PackFile::copyInPlace() {
  platform::setInterruptCourse(platform::InterruptCourse::kHold);
  FileStream target;
  const platform::OpenOutcome opened =
      target.open(kPackPath, platform::OpenMode::kUpdate, platform::kNoFollow);
  if (opened != platform::OpenOutcome::kOpened &&
      opened != platform::OpenOutcome::kCreated) {
    say(kPackCannotBeWritten, target.openReason());
  } else {
    overwritten_ = true;
    const int64_t length = stream_.length();
    stream_.seek(0);
    // Any byte that could not be read from the replacement leaves the old pack incomplete;
    // trimming and syncing are then skipped.
    if (stream_.copyTo(target, length) > 0) {
      say(kPackIncomplete, stream_.readFailure());
    } else {
      // Trims bytes of the old pack past the new length.
      target.resize(length);
      target.sync();
      if (target.writeFailed()) {
        say(kPackIncomplete, target.writeFailure());
      } else {
        placed_ = true;
      }
    }
  }
  // The replacement is removed in every case, whether or not the copy succeeded.
  dropTemporary();
}

}  // namespace scrpack
