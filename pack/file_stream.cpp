/*
 * Wraps one platform::FileHandle with a single logical position shared by reads and writes, a
 * read-ahead buffer and a pending-write buffer. Before a read, pending writes are flushed so the
 * read sees them; before a write, read-ahead is dropped so it cannot go stale. Transfers of
 * kDirectSize or more skip the buffers, and copyTo lets the system copy first, then falls back to
 * reading and writing. Failed writes are only recorded, first failure first, and that record
 * survives close() until the next open or adopt.
 */
#include "pack/file_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace scrpack {

platform::OpenOutcome FileStream::open(std::string path,
                                       platform::OpenMode mode,
                                       unsigned flags) {
  // The open result, including its failure reason, passes through adopt, which replaces whatever
  // the stream held.
  return adopt(platform::openFile(std::move(path), mode, flags));
}

void FileStream::adoptFile(std::unique_ptr<platform::FileHandle> file) {
  platform::OpenResult opened;
  opened.file = std::move(file);
  adopt(std::move(opened));
}

platform::FileHandle* FileStream::handle() {
  // Flushed first, so a caller working on the handle directly sees every byte written so far.
  flushWrites();
  return file_.get();
}

platform::OpenOutcome FileStream::adopt(platform::OpenResult opened) {
  // The previous file is closed first, flushing its pending writes to that file and not to the new
  // one. The failure record is reset, so writeFailed() speaks only of the new file.
  close();
  file_ = std::move(opened.file);
  openReason_ = std::move(opened.reason);
  openExhausted_ = opened.exhausted;
  writeFailed_ = false;
  writeFailure_.clear();
  position_ = 0;
  return opened.outcome;
}

int64_t FileStream::length() {
  if (!file_) return 0;
  const int64_t onDisk = file_->length();
  // Pending bytes may reach past the end on disk: 10 bytes on disk and 5 pending from position 8
  // give a length of 13.
  const int64_t pendingEnd =
      writeBuffer_.empty()
          ? 0
          : writeStart_ + static_cast<int64_t>(writeBuffer_.size());
  return std::max(onDisk, pendingEnd);
}

void FileStream::seek(int64_t position) {
  // A negative position is ignored; a position past the end is kept, and reads there return
  // nothing.
  if (!file_ || position < 0) return;
  position_ = position;
}

size_t FileStream::read(void* buffer, size_t count) {
  if (!file_) return 0;
  // Reads see what was written before them.
  flushWrites();
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const int64_t bufferEnd =
        readStart_ + static_cast<int64_t>(readBuffer_.size());
    // The position lies inside the read-ahead, so bytes are served from memory without a system
    // call.
    if (position_ >= readStart_ && position_ < bufferEnd) {
      const size_t offset = static_cast<size_t>(position_ - readStart_);
      const size_t n = std::min(count - done, readBuffer_.size() - offset);
      std::memcpy(out + done, readBuffer_.data() + offset, n);
      done += n;
      position_ += static_cast<int64_t>(n);
      continue;
    }
    if (count - done >= kDirectSize) {
      // Large reads go straight into the caller's buffer.
      const size_t n = file_->readAt(position_, out + done, count - done);
      done += n;
      position_ += static_cast<int64_t>(n);
      // A direct read ends the call even when it comes up short, so the caller sees the shortfall
      // at once.
      break;
    }
    readBuffer_.resize(kBufferSize);
    const size_t n = file_->readAt(position_, readBuffer_.data(), kBufferSize);
    // The buffer is cut to what was actually read; 0 bytes, at the end of the file or on a failed
    // read, stops the loop.
    readBuffer_.resize(n);
    readStart_ = position_;
    if (n == 0) break;
  }
  return done;
}

size_t FileStream::readPadded(void* buffer, size_t count) {
  if (!file_) return 0;
  const size_t got = read(buffer, count);
  if (got < count) {
    std::memset(static_cast<unsigned char*>(buffer) + got, 0, count - got);
    // The unreadable bytes still count as read.
    position_ += static_cast<int64_t>(count - got);
  }
  return got;
}

void FileStream::write(const void* buffer, size_t count) {
  if (!file_ || count == 0) return;
  // Read-ahead may hold bytes that this write is about to change.
  dropReadBuffer();
  const auto* in = static_cast<const unsigned char*>(buffer);
  const int64_t pendingEnd =
      writeStart_ + static_cast<int64_t>(writeBuffer_.size());
  // Pending bytes are flushed when the new ones do not follow them, or when together they would
  // pass kBufferSize: 131071 pending plus 2 more forces a flush.
  if (!writeBuffer_.empty() &&
      (position_ != pendingEnd || writeBuffer_.size() + count > kBufferSize)) {
    flushWrites();
  }
  // A direct write happens only with nothing pending, so no older buffered bytes can land after
  // newer ones.
  if (writeBuffer_.empty() && count >= kDirectSize) {
    writeThrough(position_, in, count);
    position_ += static_cast<int64_t>(count);
    return;
  }
  if (writeBuffer_.empty()) {
    writeBuffer_.reserve(kBufferSize);
    writeStart_ = position_;
  }
  writeBuffer_.insert(writeBuffer_.end(), in, in + count);
  position_ += static_cast<int64_t>(count);
}

void FileStream::writeZeros(int64_t count) {
  // Zeros go out through write() in chunks of at most 4096 bytes, so they are buffered like any
  // other bytes.
  static const unsigned char kZeros[4096] = {};
  while (count > 0) {
    const size_t n = static_cast<size_t>(
        std::min<int64_t>(count, static_cast<int64_t>(sizeof kZeros)));
    write(kZeros, n);
    count -= static_cast<int64_t>(n);
  }
}

int64_t FileStream::copyTo(FileStream& target, int64_t count) {
  if (!file_ || count <= 0) return 0;
  if (!target.file_) {
    // The source still advances as if it had been read, so its position stays in step with a real
    // copy.
    position_ += count;  // nothing can be written anyway
    return 0;
  }
  // Let the system move the bytes where it can.
  flushWrites();
  // Both sides are flushed and emptied so the system copy works on file contents that match what
  // each stream would read.
  dropReadBuffer();
  target.flushWrites();
  target.dropReadBuffer();
  const size_t moved = file_->copyTo(position_, *target.file_, target.position_,
                                     static_cast<size_t>(count));
  position_ += static_cast<int64_t>(moved);
  target.position_ += static_cast<int64_t>(moved);
  // The rest, and all of it where the system cannot: zeros stand in for
  // bytes that cannot be read.
  int64_t left = count - static_cast<int64_t>(moved);
  // Counts the zero bytes put in for data that could not be read; that count is the return value.
  int64_t unread = 0;
  std::vector<unsigned char> block;
  while (left > 0) {
    const size_t n = static_cast<size_t>(
        std::min<int64_t>(left, static_cast<int64_t>(kBufferSize)));
    block.resize(n);
    // readPadded advances the position by the full n even on a short read, so the source and
    // target positions stay in step.
    unread += static_cast<int64_t>(n - readPadded(block.data(), n));
    target.write(block.data(), n);
    left -= static_cast<int64_t>(n);
  }
  return unread;
}

std::string FileStream::readFailure() const {
  return file_ ? file_->failure() : std::string();
}

bool FileStream::sync() {
  if (!file_) return false;
  flushWrites();
  // A failed sync counts as a failed write.
  if (file_->sync()) return true;
  noteWriteFailure();
  return false;
}

bool FileStream::resize(int64_t length) {
  if (!file_) return false;
  flushWrites();
  // Read-ahead may hold bytes past the new length.
  dropReadBuffer();
  if (file_->resize(length)) return true;
  noteWriteFailure();
  return false;
}

platform::FileId FileStream::id() {
  return file_ ? file_->id() : platform::FileId();
}

void FileStream::writeThrough(int64_t position, const unsigned char* bytes,
                              size_t count) {
  // A short write loses the rest of its bytes, but the caller still moves the position past them.
  if (file_->writeAt(position, bytes, count) < count) noteWriteFailure();
}

void FileStream::noteWriteFailure() {
  // Only the first failure's text is kept.
  if (writeFailed_) return;
  writeFailed_ = true;
  writeFailure_ = file_->failure();
}

void FileStream::flushWrites() {
  if (writeBuffer_.empty()) return;
  writeThrough(writeStart_, writeBuffer_.data(), writeBuffer_.size());
  writeBuffer_.clear();
}

void FileStream::dropReadBuffer() {
  readBuffer_.clear();
  readStart_ = 0;
}

void FileStream::close() {
  if (!file_) return;
  flushWrites();
  dropReadBuffer();
  // writeFailed_ and writeFailure_ are left alone, so a caller can still check them after closing.
  file_.reset();
  position_ = 0;
}

}  // namespace scrpack
