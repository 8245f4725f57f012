// Where the packing run shows its progress: the status window while it is
// open, the console otherwise. Both share the text rules of printText().
#ifndef SCRPACK_STATUS_STATUS_OUTPUT_H_
#define SCRPACK_STATUS_STATUS_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "status/console_back_end.h"
#include "status/pause.h"
#include "status/problem_recap.h"
#include "status/text_rules.h"

namespace scrpack {

// What the status output needs of a window: opening it, its text surface,
// its key test and closing it.
class WindowBackEnd {
 public:
  virtual ~WindowBackEnd() = default;
  // True when the window is open, false when none could be opened.
  virtual bool open() = 0;
  // The window's text grid; valid while the window is open.
  virtual TextSurface& text() = 0;
  // Whether the prints from now on show problems, for a window that sets
  // them apart from status lines.
  virtual void setProblemColour(bool on) { (void)on; }
  virtual bool keyTest() = 0;
  virtual void close() = 0;
};

class StatusOutput {
 public:
  // |window| may be null: then no window can ever be opened.
  // Redirected output leaves in writes of up to |batchBytes|.
  explicit StatusOutput(std::unique_ptr<WindowBackEnd> window,
                        size_t batchBytes = kBatchBytes);
  StatusOutput(std::unique_ptr<WindowBackEnd> window,
               std::unique_ptr<ConsoleBackEnd> console, PauseClock clock);
  ~StatusOutput();

  // Asks the window back end for the window; true when it opened, false
  // when the output stays on the console.
  bool open();
  // The text, unless it is empty, then CR LF: two prints, handed to the
  // surface in one call.
  void printLine(const std::string& text);
  // A status line that tells a problem: the window may set it apart; the
  // console gets it as any other.
  void printProblemLine(const std::string& text);
  void print(const unsigned char* bytes, size_t size);
  void pause(int32_t milliseconds);
  // Writes out console text still held for a larger write.
  void flush();
  void close();
  // Whether the status lines go to the window.
  bool windowOpen() const { return windowOpen_; }
  // While the window is open: |recap| fitted to the window's grid, with
  // |rowsBelow| rows left under it; nothing otherwise.
  void printRecap(const ProblemRecap& recap, int rowsBelow);
  // The most bytes that redirected output gathers into one write.
  size_t batchBytes() const { return batchBytes_; }

 private:
  std::unique_ptr<WindowBackEnd> window_;
  std::unique_ptr<ConsoleBackEnd> console_;
  PauseClock clock_;
  size_t batchBytes_ = kBatchBytes;
  bool windowOpen_ = false;
};

}  // namespace scrpack

#endif  // SCRPACK_STATUS_STATUS_OUTPUT_H_
