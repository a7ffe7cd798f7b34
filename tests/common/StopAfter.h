// A cancel control for tests: lets the job pass `allowed` safe points, then
// stops it (and from then on reports it cancelled).
#pragma once

#include "CancelControl.h"

class CStopAfter final : public ICancelControl {
 public:
  explicit CStopAfter(int allowed) : m_allowed(allowed) {}
  bool SafePoint() override { return ++m_calls <= m_allowed; }
  bool IsCancelled() const override { return m_calls > m_allowed; }
  int Calls() const { return m_calls; }

 private:
  int m_allowed;
  int m_calls = 0;
};
