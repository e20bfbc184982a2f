// Outputs still being written beside the analysis. What became of them is
// told (or taken in) before anything could show that they were late: before
// any later stderr line or message box, before a month that writes to the
// same file, and before the run ends.
#pragma once

class PendingOutputs {
 public:
  // Waits for every output handed over and tells what became of each.
  virtual void settle() = 0;
  // Tells what became of those already written, waiting for none.
  virtual void settle_written() = 0;
  // It is telling what became of one: whatever comes after that waits.
  virtual bool settling() const = 0;

 protected:
  ~PendingOutputs() = default;
};
