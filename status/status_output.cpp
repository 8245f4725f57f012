#include "status/status_output.h"

#include <utility>

#include "platform/system.h"

namespace scrpack {
namespace {

constexpr int32_t kBellHz = 1000;
constexpr int32_t kBellMs = 250;

void systemBell() { platform::beep(kBellHz, kBellMs); }

PauseClock systemClock() {
  PauseClock clock;
  clock.now = platform::steadyMicroseconds;
  clock.sleep = platform::sleepMicroseconds;
  return clock;
}

}  // namespace

StatusOutput::StatusOutput(std::unique_ptr<WindowBackEnd> window,
                           size_t batchBytes)
    : StatusOutput(std::move(window),
                   std::make_unique<ConsoleBackEnd>(systemBell, batchBytes),
                   systemClock()) {
  batchBytes_ = batchBytes;
}

StatusOutput::StatusOutput(std::unique_ptr<WindowBackEnd> window,
                           std::unique_ptr<ConsoleBackEnd> console,
                           PauseClock clock)
    : window_(std::move(window)),
      console_(std::move(console)),
      clock_(std::move(clock)) {}

StatusOutput::~StatusOutput() { close(); }

bool StatusOutput::open() {
  if (windowOpen_) return true;
  if (window_ && window_->open()) {
    console_->flush();  // anything printed before comes first
    windowOpen_ = true;
    window_->text().resetCursor();
    return true;
  }
  // The console is ours from here on: keys typed during the run count.
  console_->start();
  return false;
}

void StatusOutput::printLine(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Either surface gets the line as one piece, never a name without its
  // end.
  if (windowOpen_) {
    printTextThenLineEnd(window_->text(), bytes, text.size(), systemBell);
  } else {
    console_->writeLine(bytes, text.size());
  }
}

void StatusOutput::printProblemLine(const std::string& text) {
  if (windowOpen_) window_->setProblemColour(true);
  printLine(text);
  if (windowOpen_) window_->setProblemColour(false);
}

void StatusOutput::print(const unsigned char* bytes, size_t size) {
  if (size == 0) return;
  if (windowOpen_) {
    printText(window_->text(), bytes, size, systemBell);
  } else {
    console_->print(bytes, size);
  }
}

void StatusOutput::printRecap(const ProblemRecap& recap, int rowsBelow) {
  if (!windowOpen_) return;
  const TextSurface& grid = window_->text();
  size_t shown = 0;
  const std::vector<std::string> lines =
      recap.fit(grid.columns(), grid.rows() - rowsBelow, &shown);
  // The heading, the problem lines, and the line that counts the rest
  // when not all are shown.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i >= 1 && i <= shown) {
      printProblemLine(lines[i]);
    } else {
      printLine(lines[i]);
    }
  }
}

void StatusOutput::flush() {
  if (!windowOpen_) console_->flush();
}

void StatusOutput::pause(int32_t milliseconds) {
  // Whatever the pause's length, the reader sees everything before it.
  flush();
  pauseFor(milliseconds, clock_, [this] {
    return windowOpen_ ? window_->keyTest() : console_->keyTest();
  });
}

void StatusOutput::close() {
  if (!windowOpen_) return;
  window_->close();
  windowOpen_ = false;
}

}  // namespace scrpack
