#pragma once
// The 3D display without a window system: the list of run snapshots, the
// graph data rebuilt from it, the time window and its scroll bars, the axis
// ranges and the scene as coloured vertices ready for any renderer. The
// window (ui/) draws the scene and forwards its buttons here.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "method/OverallSettings.h"
#include "view/ChromatogramView.h"

namespace corv::view {

// A run as it stood when it was added: what the display and "To channel 1"
// need of its record, with its own copy of the samples.
struct ThreeDEntry {
  std::string data_file;  // as stored in the channel
  std::string instrument;
  int32_t sample_interval = 0;
  int32_t run_length = 0;
  std::vector<Sample> samples;  // empty when the channel had none
  int32_t capacity = 0;
  int32_t sample_count = 0;
};

ThreeDEntry SnapshotChannel(const Channel& channel);

// The data file's name without its folder (either separator).
std::string EntryFileName(const ThreeDEntry& entry);

// The program's one list of snapshots, with the list box's selection.
class ThreeDList {
 public:
  const std::vector<ThreeDEntry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const ThreeDEntry& operator[](size_t i) const { return entries_[i]; }

  // -1 for none.
  int selected() const { return selected_; }
  void Select(int index);

  void Append(ThreeDEntry entry);
  // Removes the selected entry; the same position stays selected (the new
  // last one when it was the last).
  bool DeleteSelected();
  // Swap the selected entry with its neighbour; the moved entry stays
  // selected. Nothing at the ends.
  bool MoveSelectedUp();
  bool MoveSelectedDown();
  void Clear();

  // The smallest sample count of all entries, 0 for an empty list.
  int32_t SmallestCount() const;

 private:
  std::vector<ThreeDEntry> entries_;
  int selected_ = -1;
};

// Appends a snapshot of `channel` and resets the time window to the whole
// common length.
void AddThreeDEntry(ThreeDList& list, const Channel& channel, ThreeDSettings& settings);

// "To channel 1": the channel's samples and integration results give way to
// a copy of the entry's samples, with its sample interval and run length;
// the channel's previous runs are dropped.
void EntryToChannel(const ThreeDEntry& entry, Channel& channel);

// What the scene is drawn from.
struct GraphData {
  // trace_count x point_count points (x, y, z): x the index in the window,
  // y the sample in volts, z 0.1.
  std::vector<float> points;
  int trace_count = 0;
  int point_count = 0;
  int32_t start = 0, end = 0;  // the window used, clamped to the data
  std::vector<std::string> labels;
  int display_type = 0;
  bool has_data = false;
  int selected = -1;
  bool summary = false;      // the last trace is the mean of all entries
  std::vector<float> areas;  // one per entry, normalised; empty when not shown
  bool autoscale = false;

  float x(int trace, int point) const { return points[Index(trace, point)]; }
  float y(int trace, int point) const { return points[Index(trace, point) + 1]; }

 private:
  size_t Index(int trace, int point) const {
    return 3 * (static_cast<size_t>(trace) * static_cast<size_t>(point_count) +
                static_cast<size_t>(point));
  }
};

inline constexpr const char* kSummaryLabel = "<summary>";

GraphData BuildGraphData(const ThreeDList& list, const ThreeDSettings& settings);
// The same into `graph`, reusing its memory: a window rebuilds often.
void BuildGraphData(const ThreeDList& list, const ThreeDSettings& settings, GraphData& graph);

// Five significant digits toward minus infinity and toward plus infinity; a
// magnitude below 0.00001 gives 0.
double RoundDownSignificant(double value);
double RoundUpSignificant(double value);

struct AxisRanges {
  double x_lo = 0, x_hi = 1;
  double y_lo = 0, y_hi = 1;
  double z_lo = 0, z_hi = 1;
};

// The x range always and the y range when auto-scaling, from the data;
// otherwise y stays as `current` has it. Every range comes out with lo < hi.
AxisRanges AxisRangesFor(const GraphData& graph, const AxisRanges& current);

struct SceneColour {
  float r = 0, g = 0, b = 0;
  bool operator==(const SceneColour&) const = default;
};

// Blue for low, through cyan, green and yellow, to red for high; `h` is
// limited to 0..1.
SceneColour HeightColour(double h);

// The three time-window scroll bars.
enum class ThreeDBar { Start = 1600, Window = 1601, End = 1602 };

struct ThreeDBarState {
  int minimum = 0, maximum = 0, page = 0, position = 0;
  bool enabled = false;  // disabled, not hidden, when there is nothing to scroll
};

struct ThreeDBars {
  ThreeDBarState start, window, end;
};

ThreeDBars ThreeDScrollBars(const ThreeDSettings& settings, int32_t smallest_count);

// Moves the time window in `settings` by one scroll action; `thumb` is the
// thumb position for ScrollAction::Thumb. True when the window changed.
bool ScrollThreeD(ThreeDBar bar, ScrollAction action, int thumb, ThreeDSettings& settings,
                  int32_t smallest_count);

// A window bound as shown beside the bars: minutes "%.3f".
std::string ThreeDTimeText(const ChannelTable& channels, int32_t sample, bool list_empty);

// ZoomIn halves and ZoomOut doubles both y bounds; both stop auto-scaling.
void ZoomThreeD(AxisRanges& ranges, ThreeDSettings& settings, bool zoom_in);

// The y range the window opens with: the stored range, a bound of 0 taken
// from channel 1's display range (millivolts).
AxisRanges OpeningRanges(const ThreeDSettings& settings, const Channel& channel1);

// The time window of a component's retention window, in samples.
void WindowFromComponent(const ComponentEntry& component, const ChannelTable& channels,
                         ThreeDSettings& settings);

// The scene in the cube −0.5 .. +0.5, ready for a renderer.
struct SceneVertex {
  float x = 0, y = 0, z = 0;
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct SceneLabel {
  std::string text;
  float x = 0, y = 0, z = 0;
};

// The traces share one vertex per point (trace k, point j at k x points +
// j) carrying the point colour; the primitives index into it. A renderer
// draws them with the colour of a primitive's last vertex (the usual
// provoking vertex), except `height_quads`, whose pixels take HeightColour
// of their own height: the limit of cutting a quad into ever smaller cells.
struct SceneGeometry {
  // The window's points drawn, in time order (all of them up to the column
  // limit); `points` holds these columns of every trace.
  std::vector<int32_t> columns;
  std::vector<SceneVertex> points;
  std::vector<uint32_t> trace_lines;   // line mode: pairs (j + 1, j) keep point j's colour
  std::vector<uint32_t> flat_quads;    // triangles ending on corner (k, j): the quad's colour
  std::vector<uint32_t> height_quads;  // triangles coloured by height
  std::vector<uint32_t> grid_lines;    // black, drawn kGridLift above the surface
  // Floor, minute ticks and area bars, each vertex with its own colour.
  std::vector<SceneVertex> triangles;
  std::vector<SceneVertex> lines;
  std::vector<SceneLabel> labels;
  SceneColour label_colour{0.5f, 0.5f, 0.5f};
};

inline constexpr float kGridLift = 0.01f;

// The depth of trace k of T (+0.5 at the front, −0.5 at the back; 0 for a
// single trace).
float TraceDepth(int trace, int trace_count);

// The trace colour at height `h` (0..1 of the y range): inverted for the
// selected trace, green-white for the summary (in the contour types also
// for the trace before each).
SceneColour PointColour(const GraphData& graph, int trace, double h);

// How many cells a contour quad is cut into across the traces and along
// time for its corner heights (scene units, already limited to the cube):
// the larger height difference of the two edges over 0.02, truncated. A
// quad whose counts are both 1 or less is drawn whole in one colour.
struct QuadCells {
  int across = 0, along = 0;
};
QuadCells ContourCells(float y_kj, float y_kj1, float y_k1j, float y_k1j1);

// A window of many more points than a picture has pixels across is drawn
// from fewer columns: beyond this, each stretch keeps only where the
// highest and lowest sample of any trace lie. Drawing every point of ten
// minutes at 100 Hz for twenty runs would take seconds a frame in software.
inline constexpr int kSceneMaxColumns = 2048;

// The columns drawn of a window (see kSceneMaxColumns); all of them when
// `max_columns` is 0 or the window is no wider.
void SceneColumns(const GraphData& graph, int max_columns, std::vector<int32_t>& columns);

// Builds every primitive of the scene; the window's start and end in minutes
// place the minute ticks.
SceneGeometry BuildScene(const GraphData& graph, const AxisRanges& ranges, double start_minutes,
                         double end_minutes, int max_columns = kSceneMaxColumns);
void BuildScene(const GraphData& graph, const AxisRanges& ranges, double start_minutes,
                double end_minutes, SceneGeometry& scene, int max_columns = kSceneMaxColumns);

}  // namespace corv::view
