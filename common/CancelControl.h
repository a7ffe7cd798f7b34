// How a job learns that it should stop, and where it may be held.
//
// A job calls SafePoint at places where it holds nothing (no lock, no open
// question, no half-written state it cannot undo): between files, between
// data blocks, before its closing message. Whoever watches the job may hold
// it there while asking the user whether to cancel. The job never needs to
// know which thread, window or tool watches it.
#pragma once

class ICancelControl {
 public:
  virtual ~ICancelControl() = default;

  // Waits while the watcher holds the job; true when the job should go on,
  // false once cancelling was confirmed.
  virtual bool SafePoint() = 0;
  // True once cancelling was confirmed; never waits.
  virtual bool IsCancelled() const = 0;

 protected:
  ICancelControl() = default;
  ICancelControl(const ICancelControl&) = default;
  ICancelControl& operator=(const ICancelControl&) = default;
};

// For a job nobody can cancel or hold: a command line, a test.
class CNeverCancelled final : public ICancelControl {
 public:
  bool SafePoint() override { return true; }
  bool IsCancelled() const override { return false; }
};
