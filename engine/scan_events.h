#pragma once

// What a scanner reported while it took a slice, kept to be handed on later,
// in the same order, to sinks that follow the scanner on another thread.

#include <vector>

#include "nc_scanner.h"

namespace zarvel {

class ScanEvents final : public ScanSink {
 public:
  // Room for the lifts of a slice as CAM programs have them, one every
  // hundred bytes or so.
  explicit ScanEvents(std::size_t room = 1024) { m_lifts.reserve(room); }

  void OnLift(StreamPos pos) override { m_lifts.push_back(pos); }
  void OnToolRun(StreamPos begin, StreamPos end) override {
    m_toolRuns.push_back({m_lifts.size(), begin, end});
  }

  // The lifts' positions, in order.
  const std::vector<StreamPos>& Lifts() const { return m_lifts; }

  // Hands every event to `sink`, in the order they came, and forgets them.
  void ReplayTo(ScanSink* sink) {
    auto run = m_toolRuns.begin();
    for (std::size_t lift = 0; lift <= m_lifts.size(); ++lift) {
      for (; run != m_toolRuns.end() && run->liftsBefore == lift; ++run) {
        sink->OnToolRun(run->begin, run->end);
      }
      if (lift < m_lifts.size()) sink->OnLift(m_lifts[lift]);
    }
    m_lifts.clear();
    m_toolRuns.clear();
  }

 private:
  struct ToolRunEvent {
    std::size_t liftsBefore;  // reported after this many of the lifts
    StreamPos begin;
    StreamPos end;
  };
  std::vector<StreamPos> m_lifts;
  std::vector<ToolRunEvent> m_toolRuns;
};

}  // namespace zarvel
