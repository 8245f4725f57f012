#include "list/list_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "format/utf8.h"

namespace scrpack {
namespace {

constexpr int kLf = 0x0A;
constexpr int kCr = 0x0D;
constexpr int kEndOfFileMark = 0x1A;

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
// Stands for an odd last byte of UTF-16 in a name: never part of UTF-8.
constexpr unsigned char kOddByte = 0xFF;

bool startsWith(const std::vector<unsigned char>& bytes,
                const unsigned char* prefix, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

}  // namespace

const char kListPath[] = "data\\flist";

bool ListReader::open(const std::string& path) {
  platform::OpenResult opened =
      platform::openFile(path, platform::OpenMode::kRead);
  open(std::move(opened.file));
  openReason_ = std::move(opened.reason);
  return file_ != nullptr;
}

void ListReader::open(std::unique_ptr<platform::FileHandle> file) {
  close();
  file_ = std::move(file);
}

void ListReader::close() {
  file_.reset();
  openReason_.clear();
  readFailure_.clear();
  digest_.reset();
  nameCut_ = false;
  nameMisread_ = false;
  encoding_ = Encoding::kUnknown;
  carry_ = -1;
  highSurrogate_ = 0;
  chunk_.clear();
  chunkPos_ = 0;
  filePos_ = 0;
  rawEnd_ = false;
  ended_ = false;
  peeked_ = -2;
}

int ListReader::rawPeek() {
  if (chunkPos_ < chunk_.size()) return chunk_[chunkPos_];
  if (rawEnd_ || !file_) return -1;
  chunkPos_ = 0;
  fillChunk();
  return chunkPos_ < chunk_.size() ? chunk_[chunkPos_] : -1;
}

size_t ListReader::readRaw(unsigned char* into, size_t count) {
  // A read failure counts as the end of the file, after the bytes that
  // this read still delivered.
  const size_t n = file_->readAt(filePos_, into, count);
  digest_.add(filePos_, into, n);
  if (n < count && !file_->failure().empty()) {
    readFailure_ = file_->failure();
    rawEnd_ = true;
  }
  filePos_ += static_cast<int64_t>(n);
  if (n == 0) rawEnd_ = true;
  return n;
}

void ListReader::fillChunk() {
  if (encoding_ == Encoding::kUnknown) {
    // Enough bytes to know a mark, however few each read gives.
    size_t have = 0;
    chunk_.resize(kChunk);
    while (have < sizeof kUtf8Mark && !rawEnd_) {
      have += readRaw(chunk_.data() + have, kChunk - have);
    }
    chunk_.resize(have);
    detectEncoding();
    if (encoding_ == Encoding::kBytes) return;
    raw_.assign(chunk_.begin() + 2, chunk_.end());
    chunk_.clear();
    decodeUtf16(raw_.data(), raw_.size(), rawEnd_);
  } else if (encoding_ == Encoding::kBytes) {
    chunk_.resize(kChunk);
    chunk_.resize(readRaw(chunk_.data(), kChunk));
    return;
  } else {
    chunk_.clear();
  }
  // A read may end in the middle of a character, which then gives nothing
  // until the next read.
  raw_.resize(kChunk);
  while (chunk_.empty() && !rawEnd_) {
    const size_t n = readRaw(raw_.data(), kChunk);
    decodeUtf16(raw_.data(), n, rawEnd_);
  }
}

void ListReader::detectEncoding() {
  encoding_ = Encoding::kBytes;
  if (startsWith(chunk_, kUtf8Mark, sizeof kUtf8Mark)) {
    chunkPos_ = sizeof kUtf8Mark;
  } else if (chunk_.size() >= 2 && chunk_[0] == 0xFF && chunk_[1] == 0xFE) {
    encoding_ = Encoding::kUtf16Le;
  } else if (chunk_.size() >= 2 && chunk_[0] == 0xFE && chunk_[1] == 0xFF) {
    encoding_ = Encoding::kUtf16Be;
  }
}

void ListReader::decodeUtf16(const unsigned char* bytes, size_t size,
                             bool last) {
  const bool littleEndian = encoding_ == Encoding::kUtf16Le;
  size_t i = 0;
  while (i < size) {
    unsigned char pair[2];
    if (carry_ >= 0) {
      pair[0] = static_cast<unsigned char>(carry_);
      pair[1] = bytes[i++];
      carry_ = -1;
    } else if (i + 1 < size) {
      pair[0] = bytes[i];
      pair[1] = bytes[i + 1];
      i += 2;
    } else {
      carry_ = bytes[i++];
      break;
    }
    const uint32_t unit =
        littleEndian ? pair[0] | (pair[1] << 8u) : (pair[0] << 8u) | pair[1];
    if (highSurrogate_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        appendCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) +
                        (unit - 0xDC00));
        highSurrogate_ = 0;
        continue;
      }
      appendCodePoint(highSurrogate_);  // alone: not UTF-8 either
      highSurrogate_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
    } else {
      appendCodePoint(unit);
    }
  }
  if (!last) return;
  if (highSurrogate_ != 0) appendCodePoint(highSurrogate_);
  highSurrogate_ = 0;
  if (carry_ >= 0) chunk_.push_back(kOddByte);
  carry_ = -1;
}

void ListReader::appendCodePoint(uint32_t codePoint) {
  utf8_.clear();
  appendUtf8(codePoint, &utf8_);
  chunk_.insert(chunk_.end(), utf8_.begin(), utf8_.end());
}

int ListReader::rawGet() {
  const int b = rawPeek();
  if (b >= 0) ++chunkPos_;
  return b;
}

int ListReader::peekDelivered() {
  if (peeked_ != -2) return peeked_;
  int b = ended_ ? -1 : rawGet();
  if (b == kEndOfFileMark) b = -1;
  if (b == kCr && rawPeek() == kLf) {
    rawGet();
    b = kLf;
  }
  if (b < 0) ended_ = true;
  peeked_ = b;
  return b;
}

int ListReader::getDelivered() {
  const int b = peekDelivered();
  if (b >= 0) peeked_ = -2;
  return b;
}

void ListReader::takePlainRun(std::string* name) {
  if (peeked_ != -2 || ended_ || name->size() >= kMaxNameBytes) return;
  const unsigned char* begin = chunk_.data() + chunkPos_;
  const size_t available =
      std::min(chunk_.size() - chunkPos_, kMaxNameBytes - name->size());
  size_t n = 0;
  while (n < available && begin[n] != kLf && begin[n] != kCr &&
         begin[n] != kEndOfFileMark) {
    ++n;
  }
  name->append(reinterpret_cast<const char*>(begin), n);
  chunkPos_ += n;
}

bool ListReader::atEnd() {
  if (!file_) return true;
  return peekDelivered() < 0;
}

// What a cut line's dropped bytes say about where its name would end.
struct ListReader::Dropped {
  uint64_t count = 0;
  uint64_t zeroRun = 0;  // zero bytes at the end
  int lastByte = -1;
  int lastNonZero = -1;
  bool endedByLf = false;

  // The same as note() for each of |count| bytes, none of them a CR.
  void notePlain(const unsigned char* bytes, size_t size) {
    if (size == 0) return;
    count += size;
    lastByte = bytes[size - 1];
    size_t zeros = 0;
    while (zeros < size && bytes[size - 1 - zeros] == 0) ++zeros;
    if (zeros == size) {
      zeroRun += size;
    } else {
      zeroRun = zeros;
      lastNonZero = bytes[size - 1 - zeros];
    }
  }

  void note(int b) {
    ++count;
    lastByte = b;
    if (b == 0) {
      ++zeroRun;
    } else {
      zeroRun = 0;
      lastNonZero = b;
    }
  }
};

void ListReader::dropRest(Dropped* dropped) {
  for (;;) {
    if (peeked_ == -2 && !ended_) {
      // Bytes that the translation passes on unchanged, straight from the
      // chunk: a long line goes by at the speed of reading.
      const size_t size = chunk_.size();
      const unsigned char* bytes = chunk_.data();
      const size_t from = chunkPos_;
      size_t i = from;
      while (i < size && bytes[i] != kCr && bytes[i] != kLf &&
             bytes[i] != kEndOfFileMark) {
        ++i;
      }
      dropped->notePlain(bytes + from, i - from);
      chunkPos_ = i;
      if (i == size && rawPeek() >= 0) continue;
    }
    const int b = getDelivered();
    if (b < 0) return;
    if (b == kLf) {
      dropped->endedByLf = true;
      return;
    }
    dropped->note(b);
  }
}

std::string ListReader::readName() {
  std::string name = readLine();
  nameMisread_ = encoding_ != Encoding::kBytes && !isUtf8(name);
  return name;
}

std::string ListReader::readLine() {
  std::string name;
  nameCut_ = false;
  Dropped dropped;
  for (;;) {
    takePlainRun(&name);
    const int b = getDelivered();
    if (b < 0) break;
    if (b == kLf) {
      if (!name.empty() && name.back() == '\r') name.pop_back();
      return name;
    }
    if (name.size() == kMaxNameBytes) {
      dropped.note(b);
      dropRest(&dropped);
      break;
    }
    name.push_back(static_cast<char>(b));
  }
  if (dropped.count == 0 || (!dropped.endedByLf && dropped.lastNonZero < 0)) {
    // The end of the file ended the line (and anything dropped was zero
    // bytes): trailing zero bytes go, then one CR.
    while (!name.empty() && name.back() == '\0') name.pop_back();
    if (!name.empty() && name.back() == '\r') name.pop_back();
    return name;
  }
  // The line is longer than a name keeps. It is cut unless what its end
  // drops is all that lies beyond the kept bytes: the CR before an LF, or
  // at the end of the file a CR and the zero bytes after it.
  const bool onlyLineEnd =
      dropped.endedByLf
          ? dropped.count == 1 && dropped.lastByte == kCr
          : dropped.count - dropped.zeroRun == 1 && dropped.lastNonZero == kCr;
  nameCut_ = !onlyLineEnd;
  return name;
}

std::string inputPath(const std::string& name) {
  std::string path = "data\\";
  path.append(name.c_str());  // ends before the first zero byte
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace scrpack
