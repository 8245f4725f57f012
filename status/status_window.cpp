#include "status/status_window.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/system.h"
#include "window/window_rules.h"

namespace scrpack {

std::unique_ptr<StatusWindow> StatusWindow::Create() {
  std::vector<std::unique_ptr<DisplayMethod>> methods;
  methods.push_back(DisplayMethod::Create());
  return std::make_unique<StatusWindow>(std::move(methods),
                                        platform::programPath(kTitlePathChars));
}

StatusWindow::StatusWindow(std::vector<std::unique_ptr<DisplayMethod>> methods,
                           std::string programPath)
    : methods_(std::move(methods)), programPath_(std::move(programPath)) {}

StatusWindow::~StatusWindow() { close(); }

bool StatusWindow::open() {
  if (open_) return true;
  title_ = windowTitle(programPath_);
  // Windowed by every method first; full screen only when none gave a window.
  for (DisplayForm form : {DisplayForm::kWindowed, DisplayForm::kFullScreen}) {
    for (const std::unique_ptr<DisplayMethod>& method : methods_) {
      if (tryOpen(*method, form)) {
        open_ = true;
        return true;
      }
    }
  }
  text_.reset();
  frame_.reset();
  return false;
}

bool StatusWindow::tryOpen(DisplayMethod& method, DisplayForm form) {
  // No thread for a window system that is surely not there.
  if (!method.reachable()) return false;
  {
    std::lock_guard<std::mutex> guard(attemptMutex_);
    attempt_ = Attempt::kStarting;
  }
  running_ = true;
  try {
    thread_ = std::thread(&StatusWindow::windowThread, this, &method, form);
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  std::unique_lock<std::mutex> lock(attemptMutex_);
  attemptChanged_.wait(lock, [this] { return attempt_ != Attempt::kStarting; });
  const bool ready = attempt_ == Attempt::kReady;
  lock.unlock();
  if (ready) return true;
  // The thread has released what it made and is ending.
  thread_.join();
  running_ = false;
  return false;
}

void StatusWindow::reportAttempt(Attempt state) {
  std::lock_guard<std::mutex> guard(attemptMutex_);
  if (attempt_ != Attempt::kStarting) return;
  attempt_ = state;
  attemptChanged_.notify_all();
}

void StatusWindow::windowThread(DisplayMethod* method, DisplayForm form) {
  bool made = method->connect();
  if (made) {
    // The picture is made only once a window system answers: without one
    // the run never touches its memory. open() waits meanwhile.
    if (!frame_) {
      frame_ = std::make_unique<Frame>(kStatusWindowWidth, kStatusWindowHeight);
      text_ = std::make_unique<StatusText>(*frame_, lock_);
    }
    method->suspendScreenSaver();
    made = method->open(form, title_, kStatusWindowWidth, kStatusWindowHeight);
    if (!made) {
      method->close();
      method->resumeScreenSaver();
    }
  }
  if (!made) {
    method->disconnect();
    reportAttempt(Attempt::kEnded);
    return;
  }
  {
    // Active from the start, so open() returns with the flags settled.
    std::lock_guard<std::mutex> guard(lock_);
    fullScreen_ = form == DisplayForm::kFullScreen;
    active_ = true;
  }
  reportAttempt(Attempt::kReady);
  method->finishOpening();
  refreshUntilStopped(*method);
  if (running_) {
    // The window system went away: the run goes on without a picture, and
    // close() finds the thread ended. For the pause the window is closed.
    std::lock_guard<std::mutex> guard(lock_);
    keys_.enter(kCloseRequest);
  }
  method->close();
  method->resumeScreenSaver();
  method->disconnect();
}

void StatusWindow::refreshUntilStopped(DisplayMethod& method) {
  while (running_) {
    {
      std::unique_lock<std::mutex> lock(stopMutex_);
      stopRequested_.wait_for(lock,
                              std::chrono::milliseconds(kRefreshIntervalMs),
                              [this] { return !running_; });
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (active_ || !fullScreen_) {
        text_->paint();
        method.present(*frame_);
        frame_->clearMarks();
      }
      if (!method.pumpMessages(*this)) return;
      if (switchRequested_) {
        switchRequested_ = false;
        if (!switchFullScreen(method)) return;
      }
    }
    method.show();
  }
}

DisplayForm StatusWindow::currentForm() const {
  return fullScreen_ ? DisplayForm::kFullScreen : DisplayForm::kWindowed;
}

// With lock_ held. False when neither form can be opened again;
// the window is then gone as if the window system had gone away.
bool StatusWindow::switchFullScreen(DisplayMethod& method) {
  method.close();
  fullScreen_ = !fullScreen_;
  if (!method.open(currentForm(), title_, frame_->width(), frame_->height())) {
    method.close();
    fullScreen_ = !fullScreen_;
    if (!method.open(currentForm(), title_, frame_->width(),
                     frame_->height())) {
      return false;
    }
  }
  frame_->markAll();
  active_ = true;
  return true;
}

bool StatusWindow::keyTest() {
  std::lock_guard<std::mutex> guard(lock_);
  return keys_.testAndClear();
}

void StatusWindow::close() {
  if (!open_) return;
  {
    std::lock_guard<std::mutex> guard(stopMutex_);
    running_ = false;
  }
  stopRequested_.notify_all();
  thread_.join();
  text_.reset();
  frame_.reset();
  open_ = false;
}

std::vector<uint32_t> StatusWindow::keyCodes() {
  std::vector<uint32_t> codes;
  std::lock_guard<std::mutex> guard(lock_);
  for (size_t i = 0; i < keys_.size(); ++i) codes.push_back(keys_.at(i));
  return codes;
}

void StatusWindow::keyEntered(uint32_t code) { keys_.enter(code); }

void StatusWindow::closeRequested() { keys_.enter(kCloseRequest); }

void StatusWindow::focusChanged(bool focused) {
  active_ = focused;
  frame_->markAll();
}

void StatusWindow::pictureLost() { frame_->markAll(); }

void StatusWindow::fullScreenSwitchRequested() { switchRequested_ = true; }

}  // namespace scrpack
