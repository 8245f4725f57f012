// The console on a POSIX terminal.
//
// The terminal is driven with cursor positioning only: every piece is put
// at its cell with CUP, and scrolling is a line feed on the bottom row, so
// scrolled lines land in the terminal's scrollback as usual. A CUP is left
// out where the terminal's cursor is known to be at that cell already, and
// a move to column 0 of the same row is a CR: a status line then costs its
// text, a CR and a line feed. In a UTF-8 terminal a name's UTF-8 shows as
// its characters, each in the cells that wcwidth() gives it, where that is
// one or two; every other byte shows as its code page 437 glyph. Nothing
// reaches the terminal as a control code, so a name cannot drive it.
//
// Keys are read from standard input without echo and without waiting for
// Enter (VMIN 0, VTIME 0); the saved terminal mode comes back when the
// console is destroyed and on every signal that stops or ends the process
// (platform/signals.h).
#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <atomic>
#include <string>

#include "format/utf8.h"
#include "platform/signals.h"
#include "status/batched_output.h"
#include "status/console.h"
#include "window/cp437.h"
#include "window/key_ring.h"

namespace scrpack {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr int kCursorReplyWaitMs = 250;

// Signal handlers see only this. Set when the terminal's size may have
// changed; the size is read again at the next print. Set at start, so the
// first print reads it.
std::atomic<bool> g_resized{true};

void onResize(int) { g_resized = true; }

bool writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool isPlain(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

void appendCursorMove(int column, int row, std::string* out) {
  *out += "\x1b[";
  *out += std::to_string(row + 1);
  *out += ';';
  *out += std::to_string(column + 1);
  *out += 'H';
}

class TerminalSurface final : public TextSurface {
 public:
  // |keyboard|: standard input is this terminal, in our mode without echo.
  TerminalSurface(bool utf8, bool keyboard, std::string* input)
      : utf8_(utf8),
        echoOff_(keyboard),
        carriageReturnMoves_(carriageReturnReachesTerminal()),
        input_(input) {}

  int columns() const override { return columns_; }
  int rows() const override { return rows_; }

  // Reads what may have changed since the last call: the size, the cursor
  // at the first print, what echoed keys did.
  void takeTerminal() {
    struct winsize size;
    if (g_resized.exchange(false)) {
      // A terminal may move its cursor when it changes size.
      terminalKnown_ = false;
      if (::ioctl(kOut, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
          size.ws_row > 0) {
        columns_ = size.ws_col;
        rows_ = size.ws_row;
      }
    }
    if (!placed_) {
      placed_ = true;
      locateCursor();
    }
    // Without our keyboard mode the terminal echoes typed keys, which moves
    // its cursor between prints.
    if (!echoOff_) terminalKnown_ = false;
    if (cursor_.column >= columns_) cursor_.column = columns_ - 1;
    if (cursor_.row >= rows_) cursor_.row = rows_ - 1;
  }

  bool multiByte() const override { return utf8_; }

  size_t character(const unsigned char* bytes, size_t size,
                   int* cells) const override {
    *cells = 1;
    uint32_t codePoint;
    const size_t length =
        bytes[0] < 0x80 ? 1 : decodeUtf8(bytes, size, &codePoint);
    if (length < 2) return 1;
    // Controls, combining and format characters (wcwidth() below 1) would
    // join or move what is around them: their bytes show as glyphs.
    const int width = ::wcwidth(static_cast<wchar_t>(codePoint));
    if (width < 1 || width > 2) return 1;
    *cells = width;
    return length;
  }

  void writePiece(const unsigned char* bytes, int count) override {
    moveTo(cursor_.column, cursor_.row);
    bool oneCellEach = true;
    int i = 0;
    while (i < count) {
      // Printable ASCII is its own glyph's character in every encoding.
      int plainEnd = i;
      while (plainEnd < count && isPlain(bytes[plainEnd])) ++plainEnd;
      out_.append(reinterpret_cast<const char*>(bytes + i),
                  static_cast<size_t>(plainEnd - i));
      if (plainEnd == count) break;
      i = plainEnd;
      if (!utf8_) {
        out_.push_back('?');
        ++i;
        continue;
      }
      int cells;
      const size_t length =
          character(bytes + i, static_cast<size_t>(count - i), &cells);
      if (length > 1) {
        out_.append(reinterpret_cast<const char*>(bytes + i), length);
      } else {
        appendUtf8(cp437ToUnicode(bytes[i]), &out_);
      }
      oneCellEach = false;
      i += static_cast<int>(length);
    }
    // Other glyphs may take two cells or none in some terminals, and at the
    // last column terminals differ in where the cursor waits.
    if (oneCellEach && terminalColumn_ + count < columns_) {
      terminalColumn_ += count;
    } else {
      terminalKnown_ = false;
    }
  }

  void scrollUp(int count) override {
    if (count > rows_) count = rows_;
    moveTo(0, rows_ - 1);
    // A line feed on the bottom row leaves the cursor there, at column 0
    // whether or not the terminal adds a carriage return.
    out_.append(static_cast<size_t>(count), '\n');
  }

  // Writes what the terminal's output still holds.
  void flush() { output_.flush(); }

 protected:
  // The prints' output goes out in one write once they are made: a status
  // line reaches the terminal whole, never a name without its end.
  void runPrints(const Prints& prints) override {
    takeTerminal();
    prints();
    moveTo(cursor_.column, cursor_.row);
    output_.append(reinterpret_cast<const unsigned char*>(out_.data()),
                   out_.size());
    out_.clear();
  }

 private:
  void moveTo(int column, int row) {
    if (terminalKnown_ && terminalRow_ == row) {
      if (terminalColumn_ == column) return;
      if (column == 0 && carriageReturnMoves_) {
        out_.push_back('\r');
        terminalColumn_ = 0;
        return;
      }
    }
    appendCursorMove(column, row, &out_);
    terminalKnown_ = true;
    terminalColumn_ = column;
    terminalRow_ = row;
  }

  // Asks the terminal where its cursor is (DSR 6). Keys typed meanwhile
  // are kept for the key test. Without an answer the text starts on the
  // bottom row, below whatever the terminal shows.
  void locateCursor() {
    output_.flush();
    if (echoOff_ && writeAll(kOut, "\x1b[6n", 4) && readCursorReply()) return;
    writeAll(kOut, "\r\n", 2);
    cursor_.column = 0;
    cursor_.row = rows_ - 1;
  }

  bool readCursorReply() {
    std::string reply;
    int waited = 0;
    while (waited < kCursorReplyWaitMs) {
      struct pollfd p = {kIn, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) {
        waited += 10;
        continue;
      }
      char buffer[64];
      const ssize_t n = ::read(kIn, buffer, sizeof buffer);
      if (n <= 0) {
        waited += 10;
        continue;
      }
      reply.append(buffer, static_cast<size_t>(n));
      int row = 0;
      int column = 0;
      const size_t start = reply.find("\x1b[");
      if (start != std::string::npos &&
          ::sscanf(reply.c_str() + start, "\x1b[%d;%dR", &row, &column) == 2) {
        const size_t end = reply.find('R', start);
        input_->append(reply, 0, start);
        input_->append(reply, end + 1, std::string::npos);
        cursor_.row = row - 1;
        cursor_.column = column - 1;
        return true;
      }
    }
    input_->append(reply);
    return false;
  }

  // Whether a CR written goes to the terminal as it is: not turned into a
  // line feed (OCRNL), nor left out where the driver counts column 0
  // (ONOCR), which it miscounts past a CUP.
  static bool carriageReturnReachesTerminal() {
    struct termios mode;
    if (::tcgetattr(kOut, &mode) != 0) return false;
    return !(mode.c_oflag & OPOST) || !(mode.c_oflag & (OCRNL | ONOCR));
  }

  const bool utf8_;
  const bool echoOff_;  // and the cursor query's answer can be read
  const bool carriageReturnMoves_;
  std::string* const input_;
  int columns_ = 80;
  int rows_ = 24;
  bool placed_ = false;
  // Where the terminal's own cursor stands, while that is known.
  bool terminalKnown_ = false;
  int terminalColumn_ = 0;
  int terminalRow_ = 0;
  std::string out_;
  // Prints leave in batches, written while the run goes on: a terminal
  // takes far longer over many small writes than over the same bytes in
  // a few large ones.
  BatchedOutput output_{[](const unsigned char* bytes, size_t size) {
    writeAll(kOut, reinterpret_cast<const char*>(bytes), size);
  }};
};

// Splits terminal input into key codes: a character gives its code page 437
// value, an escape sequence (cursor and function keys) one code with a low
// byte of 0xFF.
void parseKeys(const std::string& in, bool utf8, std::vector<uint32_t>* codes) {
  size_t i = 0;
  while (i < in.size()) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    if (b == 0x1B && i + 1 < in.size() &&
        (in[i + 1] == '[' || in[i + 1] == 'O')) {
      size_t j = i + 2;
      while (j < in.size() && !(in[j] >= 0x40 && in[j] <= 0x7E)) ++j;
      if (j < in.size()) {
        codes->push_back((static_cast<uint32_t>(in[j]) << 8) |
                         kNoCharacterLowByte);
        i = j + 1;
        continue;
      }
    }
    if (utf8 && b >= 0x80) {
      // A byte that is not UTF-8 is a key of its own.
      const Utf8Character c = readUtf8Character(in, i);
      const int cp = c.wellFormed ? unicodeToCp437(c.codePoint) : b;
      codes->push_back(cp >= 0
                           ? static_cast<uint32_t>(cp)
                           : ((c.codePoint & 0xFF) << 8) | kNoCharacterLowByte);
      i += c.length;
      continue;
    }
    codes->push_back(b);
    ++i;
  }
}

class PosixConsole final : public Console {
 public:
  PosixConsole() {
    // Signals that end or stop the process put the terminal back first.
    keyboard_ = platform::enterKeyMode(kIn);
    const char* codeset = ::nl_langinfo(CODESET);
    utf8_ = codeset && ::strcmp(codeset, "UTF-8") == 0;
    if (::isatty(kOut)) {
      struct sigaction action;
      ::memset(&action, 0, sizeof action);
      action.sa_handler = onResize;
      ::sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(SIGWINCH, &action, nullptr);
      surface_ = std::make_unique<TerminalSurface>(utf8_, keyboard_, &input_);
    }
  }

  ~PosixConsole() override {
    flush();
    platform::leaveKeyMode();
  }

  TextSurface* surface() override { return surface_.get(); }
  void flush() override {
    if (surface_) surface_->flush();
  }

  void writeRaw(const unsigned char* bytes, size_t size) override {
    writeAll(kOut, reinterpret_cast<const char*>(bytes), size);
  }

  void takeKeys(std::vector<uint32_t>* codes) override {
    if (keyboard_) {
      char buffer[256];
      ssize_t n;
      while ((n = ::read(kIn, buffer, sizeof buffer)) > 0) {
        input_.append(buffer, static_cast<size_t>(n));
      }
    }
    parseKeys(input_, utf8_, codes);
    input_.clear();
  }

 private:
  bool utf8_ = false;
  bool keyboard_ = false;
  std::string input_;  // read from the terminal, not yet taken as keys
  std::unique_ptr<TerminalSurface> surface_;
};

}  // namespace

std::unique_ptr<Console> Console::Create() {
  return std::make_unique<PosixConsole>();
}

}  // namespace scrpack
