#pragma once
// The printer's parts that more than one thread reaches: the model, its
// faults, the paper roll and the control commands over them, behind one
// lock. The server's loop holds it while it feeds the model or runs a
// control command; the web view's threads hold it while they read or act.
// Whoever may have changed the printer says so, which wakes those waiting
// for news (the web page's live view).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/control.h"
#include "core/faults.h"
#include "core/paper_roll.h"
#include "core/printer_model.h"

namespace tavo_sim {

class SharedPrinter {
 public:
  struct Parts {
    PrinterModel& model;
    Faults& faults;
    PaperRoll& paper;
    ControlInterpreter& control;
  };
  struct View {
    const PrinterModel& model;
    const Faults& faults;
    const PaperRoll& paper;
    std::uint64_t version;  // how many changes the printer has seen
  };

  explicit SharedPrinter(Parts parts) : parts_(parts) {}
  SharedPrinter(const SharedPrinter&) = delete;
  SharedPrinter& operator=(const SharedPrinter&) = delete;

  // Runs read(view) under the lock and returns what it returns.
  template <typename Read>
  auto read(Read&& read) {
    std::lock_guard<std::mutex> lock(mutex_);
    return read(View{parts_.model, parts_.faults, parts_.paper, version_});
  }

  // The same for what may change the printer. The waiters are woken at
  // once; they see the change when the lock is free, after it.
  template <typename Change>
  auto change(Change&& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++version_;
    changed_.notify_all();
    return change(parts_);
  }

  // Waits until the printer changed after `seen`, at most `timeout` or until
  // wakeAll(); returns the version now.
  std::uint64_t waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t woken = wakeups_;
    changed_.wait_for(lock, timeout, [&] { return version_ != seen || wakeups_ != woken; });
    return version_;
  }

  // Wakes every waiter, changed or not (the program is stopping).
  void wakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakeups_;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t version_ = 0;
  std::uint64_t wakeups_ = 0;
  Parts parts_;
};

}  // namespace tavo_sim
