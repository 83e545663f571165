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
  explicit ScanEvents(std::size_t room = 1024) { m_events.reserve(room); }

  void OnLift(StreamPos pos) override { m_events.push_back({pos, kNoPos, false}); }
  void OnToolRun(StreamPos begin, StreamPos end) override {
    m_events.push_back({begin, end, true});
  }

  // Puts the lifts' positions, in order, in *lifts.
  void LiftsInto(std::vector<StreamPos>* lifts) const {
    lifts->clear();
    for (const Event& event : m_events) {
      if (!event.toolRun) lifts->push_back(event.pos);
    }
  }

  // Hands every event to `sink`, in the order they came, and forgets them.
  void ReplayTo(ScanSink* sink) {
    for (const Event& event : m_events) {
      if (event.toolRun) {
        sink->OnToolRun(event.pos, event.end);
      } else {
        sink->OnLift(event.pos);
      }
    }
    m_events.clear();
  }

 private:
  struct Event {
    StreamPos pos;  // the lift, or where the run begins
    StreamPos end;  // where the run ends
    bool toolRun;
  };
  std::vector<Event> m_events;
};

// A sink that hands each event to two others, the first first.
class ScanTee final : public ScanSink {
 public:
  ScanTee(ScanSink* first, ScanSink* second) : m_first(first), m_second(second) {}
  void OnLift(StreamPos pos) override {
    m_first->OnLift(pos);
    m_second->OnLift(pos);
  }
  void OnToolRun(StreamPos begin, StreamPos end) override {
    m_first->OnToolRun(begin, end);
    m_second->OnToolRun(begin, end);
  }

 private:
  ScanSink* m_first;
  ScanSink* m_second;
};

}  // namespace zarvel
