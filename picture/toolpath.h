#pragma once

// The toolpath of a program as the lift check's reader reads it: each line
// through GcodeLineReader and MachineState (modes, G90/G91, the tool's Z as
// the check knows it), X and Y with the reader's own number reading; arcs
// (G02, G03 in the XY plane, by their centre I J or their radius R) as points
// every 10 degrees. What
// is kept is thinned as it comes, so that its memory stays within a few
// megabytes whatever the program's size:
//   - the path from above: a point is left out where it lies within a
//     tolerance of the last one kept, the tolerance growing with the path's
//     extent whenever the points kept pass kMaxPathPoints;
//   - the tool's height along the program: the lowest and highest Z of each
//     run of lines, the runs doubling in length whenever there would be
//     more than kMaxHeightColumns;
//   - the lifts: every kept (risky) one up to kMaxKeptMarks, the removed ones
//     evenly spread up to kMaxRemovedMarks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gcode_line_reader.h"
#include "lift_checks.h"
#include "machine_state.h"

namespace zarvel {

inline constexpr std::size_t kMaxPathPoints = 100000;
inline constexpr std::size_t kMaxHeightColumns = 4096;
inline constexpr std::size_t kMaxKeptMarks = 20000;
inline constexpr std::size_t kMaxRemovedMarks = 20000;

struct PathPoint {
  float x = 0;
  float y = 0;
  bool rapid = false;  // reached by a rapid move (G0)
  bool jump = false;   // the path starts again here (the position was not known)
};

// A run of lines and the tool's lowest and highest known Z in it.
struct HeightColumn {
  std::uint32_t firstLine = 0;
  float low = 0;
  float high = 0;
  bool known = false;
};

// A lift where it stands: its G00Z line, the tool's height before it, the
// safe height, and what the conversion does with it.
struct LiftMark {
  float x = 0;
  float y = 0;
  float zBefore = 0;
  float zSafe = 0;
  bool zKnown = false;  // zBefore is known
  std::uint32_t line = 0;
  LiftRisk kind = LiftRisk::kPlain;
  bool removed = false;
};

struct Toolpath {
  std::vector<PathPoint> path;
  std::vector<HeightColumn> heights;
  std::uint32_t linesPerColumn = 1;
  std::uint32_t lines = 0;
  std::vector<LiftMark> kept;
  std::vector<LiftMark> removed;
  std::size_t keptCount = 0;  // all of them, also those not kept as marks
  std::size_t removedCount = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // of the path
  float minZ = 0, maxZ = 0;                      // of the heights known
  bool anyXY = false;
  bool anyZ = false;
  double tolerance = 0;  // the path's thinning, in its units
};

// Reads a program line by line (the bytes in any blocks) into a Toolpath.
// The lifts are given by their G00Z lines and kinds (the check's, in
// order); a lift is removed when it is plain or `removeRisky`.
class ToolpathRecorder {
 public:
  ToolpathRecorder(const LiftChecks& checks, bool removeRisky);

  void Feed(const unsigned char* data, std::size_t size);
  // The end of the program; what it returns holds the whole path.
  Toolpath Finish();

 private:
  void Line(const unsigned char* begin, const unsigned char* end);
  // An arc's two ends and its direction.
  struct Arc {
    double fromX, fromY, toX, toY;
    bool clockwise;  // G02
  };
  // The line `begin`..`end` (read as `line`) moves in X and Y: the new points
  // on the path, along the arc for G02 and G03 in the XY plane.
  void MoveXY(const unsigned char* begin, const unsigned char* end, const GcodeLine& line);
  void AddArc(const Arc& arc, double centreX, double centreY);
  void AddArcOfRadius(const Arc& arc, double radius);
  void AddPoint(float x, float y, bool rapid, bool jump);
  void AddHeight(std::uint32_t line, float z);
  void Rethin();
  void MarkLift(float zBefore, bool zKnown, float zSafe);

  std::vector<std::uint32_t> m_liftLines;  // ascending
  std::vector<LiftRisk> m_liftKinds;
  bool m_removeRisky;
  std::size_t m_nextLift = 0;
  std::size_t m_removedSeen = 0;
  std::size_t m_removedStride = 1;

  std::string m_partial;  // a line whose LF has not come yet
  std::uint32_t m_line = 0;
  GcodeLineReader m_reader;
  GcodeLine m_compact;
  MachineState m_state;
  double m_x = 0, m_y = 0;
  bool m_xKnown = false, m_yKnown = false;
  bool m_started = false;  // a point is on the path
  Toolpath m_path;
};

// The X and Y words of a line's bytes as GcodeLineReader reads words:
// either case, blanks anywhere, comments left out. False for an axis the
// line does not name (or whose number cannot be read).
void FindXY(const unsigned char* begin, const unsigned char* end, GcodeNumber* x, GcodeNumber* y);
// The same with an arc's centre offsets I and J.
void FindAxisWords(const unsigned char* begin, const unsigned char* end, GcodeNumber* x,
                   GcodeNumber* y, GcodeNumber* i, GcodeNumber* j);

}  // namespace zarvel
