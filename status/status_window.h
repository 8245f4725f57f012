// The status window: the window back end of the status output. It owns the
// frame buffer with its changed rows, the text grid, the key buffer, and the
// window thread that creates the window through a display method, puts the
// changed rows on the screen every 10 ms and handles the window's messages.
//
// open(), keyTest() and close() are called on the main thread; the window
// thread meets it only under the window lock (lock_), which a print holds
// for its whole course and the window thread for each cycle.
#ifndef SCRPACK_STATUS_STATUS_WINDOW_H_
#define SCRPACK_STATUS_STATUS_WINDOW_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "status/status_output.h"
#include "status/status_text.h"
#include "window/display.h"
#include "window/frame.h"
#include "window/key_ring.h"

namespace scrpack {

constexpr int kRefreshIntervalMs = 10;
// The window's picture, which its 8 x 8 text grid covers exactly.
constexpr int kStatusWindowWidth = 640;
constexpr int kStatusWindowHeight = 480;

class StatusWindow : public WindowBackEnd, private DisplayEvents {
 public:
  // The window with the platform's display methods and the program's path.
  static std::unique_ptr<StatusWindow> Create();

  // |methods| in the order they are tried, the preferred one first.
  StatusWindow(std::vector<std::unique_ptr<DisplayMethod>> methods,
               std::string programPath);
  ~StatusWindow() override;
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  // True when the window is open: every method tried windowed, then every
  // one full screen, until one succeeds. False when every attempt failed.
  bool open() override;
  TextSurface& text() override { return *text_; }
  void setProblemColour(bool on) override { text_->setProblemColour(on); }
  // Whether a key was entered since the last test; clears that.
  bool keyTest() override;
  // Stops the window thread, which destroys the window. Nothing when not
  // open.
  void close() override;

  bool isOpen() const { return open_; }
  // Calls |draw| with the picture and the window lock held; while open.
  template <typename Draw>
  void withFrame(Draw draw) {
    std::lock_guard<std::mutex> guard(lock_);
    draw(*frame_);
  }
  const std::string& title() const { return title_; }

  // The key buffer's codes, oldest first, taken under the window lock:
  // nothing else reads them.
  std::vector<uint32_t> keyCodes();

 private:
  enum class Attempt { kStarting, kReady, kEnded };

  bool tryOpen(DisplayMethod& method, DisplayForm form);
  void reportAttempt(Attempt state);
  void windowThread(DisplayMethod* method, DisplayForm form);
  void refreshUntilStopped(DisplayMethod& method);
  bool switchFullScreen(DisplayMethod& method);
  DisplayForm currentForm() const;

  // DisplayEvents, on the window thread with lock_ held.
  void keyEntered(uint32_t code) override;
  void closeRequested() override;
  void focusChanged(bool focused) override;
  void pictureLost() override;
  void fullScreenSwitchRequested() override;

  const std::vector<std::unique_ptr<DisplayMethod>> methods_;
  const std::string programPath_;

  // Set up by open() before the window thread starts.
  std::string title_;
  // Guards the frame's and the grid's contents, the key buffer and the
  // flags below while a window thread exists.
  std::mutex lock_;
  // Made by the first window thread that reaches a window system, while
  // open() waits for it, and released by close() after the thread has
  // ended; their contents are guarded by lock_.
  std::unique_ptr<Frame> frame_;
  std::unique_ptr<StatusText> text_;
  std::thread thread_;
  bool open_ = false;  // main thread only

  // Written only by the main thread, read by the window thread each cycle.
  std::atomic<bool> running_{false};
  // Ends the window thread's wait between cycles early when running_ is
  // cleared, so that close() need not wait out the rest of it.
  std::mutex stopMutex_;
  std::condition_variable stopRequested_;

  std::mutex attemptMutex_;
  std::condition_variable attemptChanged_;
  Attempt attempt_ = Attempt::kStarting;  // guarded by attemptMutex_

  // Guarded by lock_. The key buffer and its mark outlive every window and
  // are never reset.
  KeyRing<16> keys_;
  bool active_ = false;
  bool fullScreen_ = false;
  bool switchRequested_ = false;
};

}  // namespace scrpack

#endif  // SCRPACK_STATUS_STATUS_WINDOW_H_
