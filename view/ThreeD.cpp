/*
 * Turns copied chromatogram runs into a coloured 3D scene, in stages that hand plain data on. A
 * channel is copied into a ThreeDList entry, BuildGraphData cuts the time window out of the
 * entries and adds the optional mean trace and areas, AxisRangesFor derives the ranges from that,
 * and BuildScene maps the points into a cube. A change to the list or the settings shows once
 * these stages run again in this order. The time window lives in ThreeDSettings as sample indices,
 * where the scroll and component functions move it.
 */
#include "view/ThreeD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/ComponentEntry.h"
#include "core/Paths.h"

namespace corv::view {

ThreeDEntry SnapshotChannel(const Channel& channel) {
  ThreeDEntry e;
  e.data_file = channel.data_file.str();
  e.instrument = channel.instrument.str();
  e.sample_interval = channel.sample_interval;
  e.run_length = channel.run_length;
  if (channel.capacity > 0 && !channel.samples.empty()) {
    e.samples = channel.samples;
    e.capacity = static_cast<int32_t>(e.samples.size());
    // BuildGraphData reads up to SmallestCount samples from an entry without a bounds check, so
    // the count must not exceed the copied buffer.
    e.sample_count = std::clamp(channel.sample_count, 0, e.capacity);
  }
  return e;
}

std::string EntryFileName(const ThreeDEntry& entry) {
  return FileNamePart(entry.data_file);
}

void ThreeDList::Select(int index) {
  selected_ = index >= 0 && static_cast<size_t>(index) < entries_.size() ? index : -1;
}

void ThreeDList::Append(ThreeDEntry entry) {
  entries_.push_back(std::move(entry));
}

bool ThreeDList::DeleteSelected() {
  if (selected_ < 0) return false;
  entries_.erase(entries_.begin() + selected_);
  // With three entries and the last selected, selected_ is 2 and the new size is 2, so it drops to
  // 1. Deleting a sole entry gives 0 - 1, the mark for no selection.
  if (static_cast<size_t>(selected_) >= entries_.size())
    selected_ = static_cast<int>(entries_.size()) - 1;
  return true;
}

bool ThreeDList::MoveSelectedUp() {
  if (selected_ <= 0) return false;
  std::swap(entries_[static_cast<size_t>(selected_)], entries_[static_cast<size_t>(selected_ - 1)]);
  --selected_;
  return true;
}

bool ThreeDList::MoveSelectedDown() {
  // The negative test comes first because -1 cast to size_t plus one wraps to 0 and would pass as
  // a valid position.
  if (selected_ < 0 || static_cast<size_t>(selected_) + 1 >= entries_.size()) return false;
  std::swap(entries_[static_cast<size_t>(selected_)], entries_[static_cast<size_t>(selected_ + 1)]);
  ++selected_;
  return true;
}

void ThreeDList::Clear() {
  entries_.clear();
  selected_ = -1;
}

int32_t ThreeDList::SmallestCount() const {
  if (entries_.empty()) return 0;
  int32_t m = std::numeric_limits<int32_t>::max();
  for (const ThreeDEntry& e : entries_) m = std::min(m, e.sample_count);
  return m;
}

void AddThreeDEntry(ThreeDList& list, const Channel& channel, ThreeDSettings& settings) {
  // The entry goes in first so that the new window accounts for it: adding 4500 samples to a list
  // with 6000 gives 0..4500.
  list.Append(SnapshotChannel(channel));
  settings.min_x = 0;
  settings.max_x = list.SmallestCount();
}

void EntryToChannel(const ThreeDEntry& entry, Channel& channel) {
  // The old buffer is released before the copy replaces it, and capacity is set before
  // sample_count because it is the limit for it.
  FreeSampleBuffer(channel);
  channel.samples = entry.samples;
  channel.capacity = static_cast<int32_t>(channel.samples.size());
  channel.sample_count = std::clamp(entry.sample_count, 0, channel.capacity);
  channel.sample_interval = entry.sample_interval;
  channel.run_length = entry.run_length;
  channel.previous_runs.reset();
}

GraphData BuildGraphData(const ThreeDList& list, const ThreeDSettings& settings) {
  GraphData g;
  BuildGraphData(list, settings, g);
  return g;
}

void BuildGraphData(const ThreeDList& list, const ThreeDSettings& settings, GraphData& g) {
  g.labels.clear();
  g.areas.clear();
  const int n = static_cast<int>(list.size());
  const int32_t m = list.SmallestCount();
  // Only the window used is clamped; the settings keep their values. The
  // window never reaches past the shortest entry.
  int32_t start = settings.min_x, end = settings.max_x;
  // A start past the data falls back to 0: with 1000 common samples, a stored window of 1200..1500
  // becomes 0..1000. A reversed window such as 300..200 becomes 300..300, which has no points and
  // leaves has_data false.
  if (m < start || start < 0) start = 0;
  if (m < end) end = m;
  if (end < start) end = start;
  g.start = start;
  g.end = end;
  g.point_count = end - start;
  g.summary = settings.summary != 0 && n > 0;
  g.trace_count = n + (g.summary ? 1 : 0);
  g.display_type = settings.display_type;
  g.selected = list.selected();
  g.autoscale = settings.autoscale != 0;
  g.has_data = g.trace_count > 0 && g.point_count > 0;

  const size_t points = static_cast<size_t>(g.trace_count) * static_cast<size_t>(g.point_count);
  g.points.resize(3 * points);
  // resize keeps old elements when the memory is reused, so the third coordinate is written on
  // each rebuild; x and y follow per trace.
  for (size_t i = 2; i < g.points.size(); i += 3) g.points[i] = 0.1f;
  if (settings.areas != 0) g.areas.assign(static_cast<size_t>(n), 0.0f);
  std::vector<double> mean(g.summary ? static_cast<size_t>(g.point_count) : 0, 0.0);
  for (int k = 0; k < n; ++k) {
    const ThreeDEntry& e = list[static_cast<size_t>(k)];
    float* out = g.points.data() + 3 * static_cast<size_t>(k) * static_cast<size_t>(g.point_count);
    const Sample* in = e.samples.data() + start;
    double area = 0;
    for (int j = 0; j < g.point_count; ++j) {
      // Samples become volts: 2500000 gives 2.5. The sums divide term by term, so area ends as the
      // average height over the window, and an empty window causes no division by zero.
      const double v = in[j] / 1000000.0;
      out[3 * j] = static_cast<float>(j);
      out[3 * j + 1] = static_cast<float>(v);
      if (g.summary) mean[static_cast<size_t>(j)] += v / n;
      area += v / g.point_count;
    }
    if (!g.areas.empty()) g.areas[static_cast<size_t>(k)] = static_cast<float>(area);
    // One label is pushed per entry, even an empty one, because BuildScene finds a label by its
    // trace number.
    switch (settings.description) {
      case 0:
        g.labels.push_back(e.instrument);
        break;
      case 1:
        g.labels.push_back(EntryFileName(e));
        break;
      default:
        g.labels.emplace_back();
        break;
    }
  }
  if (g.summary) {
    float* out = g.points.data() + 3 * static_cast<size_t>(n) * static_cast<size_t>(g.point_count);
    for (int j = 0; j < g.point_count; ++j) {
      out[3 * j] = static_cast<float>(j);
      out[3 * j + 1] = static_cast<float>(mean[static_cast<size_t>(j)]);
    }
    g.labels.emplace_back(kSummaryLabel);
  }
  // Normalised to the largest mean; with no positive mean there is nothing
  // to scale by and the bars stay flat.
  float t = 0;
  // Means of 0.2, 0.4 and -0.1 become 0.5, 1 and -0.25; BuildScene limits the negative one to a
  // bar of no height.
  for (float a : g.areas) t = std::max(t, a);
  for (float& a : g.areas) a = t > 0 ? a / t : 0.0f;
}

namespace {

// The step of the fifth significant digit of a magnitude of at least 1e-5.
double SignificantStep(double magnitude) {
  // For 1234.567 the logarithm truncates to 3, so the step is 10 to the power -1, or 0.1.
  return std::pow(10.0, std::trunc(std::log10(magnitude)) + 1 - 5);
}

}  // namespace

double RoundDownSignificant(double value) {
  const double a = std::fabs(value);
  if (!(a >= 0.00001)) return 0;
  const double c = SignificantStep(a);
  // A negative value has its magnitude rounded up so that the result still moves down: 1234.567
  // gives 1234.5 and -1234.567 gives -1234.6.
  return value >= 0 ? std::floor(a / c) * c : -(std::ceil(a / c) * c);
}

double RoundUpSignificant(double value) {
  const double a = std::fabs(value);
  if (!(a >= 0.00001)) return 0;
  const double c = SignificantStep(a);
  return value >= 0 ? std::ceil(a / c) * c : -(std::floor(a / c) * c);
}

namespace {

// A range that can be divided by: flat data get a small band around them.
void Widen(double& lo, double& hi, double least) {
  // A flat range grows by a tenth of its value or by `least`, whichever is larger: 0.5..0.5 with
  // 0.001 gives 0.45..0.55. If a bound is not finite, both restart at 0.
  if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) return;
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0;
  const double d = std::max(least, std::fabs(lo) * 0.1);
  lo -= d;
  hi += d;
}

}  // namespace

AxisRanges AxisRangesFor(const GraphData& graph, const AxisRanges& current) {
  AxisRanges r = current;
  r.z_lo = 0;
  r.z_hi = 1;
  if (graph.has_data) {
    double x_lo = std::numeric_limits<double>::max(), x_hi = -x_lo;
    double y_lo = x_lo, y_hi = -x_lo;
    const size_t points = graph.points.size() / 3;
    for (size_t i = 0; i < points; ++i) {
      x_lo = std::min<double>(x_lo, graph.points[3 * i]);
      x_hi = std::max<double>(x_hi, graph.points[3 * i]);
      y_lo = std::min<double>(y_lo, graph.points[3 * i + 1]);
      y_hi = std::max<double>(y_hi, graph.points[3 * i + 1]);
    }
    // x counts points within the window, so it starts at 0; a last index of 123456 rounds up to
    // 123460. A single point gives 0..0, which Widen turns into -1..1.
    r.x_lo = RoundDownSignificant(x_lo);
    r.x_hi = RoundUpSignificant(x_hi);
    // Without autoscaling the y range of `current` passes through, which is how a zoomed range
    // survives a rebuild.
    if (graph.autoscale) {
      r.y_lo = RoundDownSignificant(y_lo);
      r.y_hi = RoundUpSignificant(y_hi);
    }
  }
  Widen(r.x_lo, r.x_hi, 1.0);
  Widen(r.y_lo, r.y_hi, 0.001);
  return r;
}

SceneColour HeightColour(double h) {
  // NaN is replaced before the clamp, which would let it through. Each quarter of the range then
  // moves one colour component: 0.125 gives {0, 0.5, 1} and 0.625 gives {0.5, 1, 0}.
  const float v = static_cast<float>(std::clamp(std::isnan(h) ? 0.0 : h, 0.0, 1.0));
  if (v < 0.25f) return {0, 4 * v, 1};
  if (v < 0.5f) return {0, 1, 1 - 4 * (v - 0.25f)};
  if (v < 0.75f) return {4 * (v - 0.5f), 1, 0};
  return {1, 1 - 4 * (v - 0.75f), 0};
}

ThreeDBars ThreeDScrollBars(const ThreeDSettings& s, int32_t m) {
  ThreeDBars b;
  const int32_t s0 = s.min_x, e0 = s.max_x;
  // With a window of 1000..3000 and 6000 common samples, this bar has page 2000 and position 1000,
  // the start bar runs 0..2990 and the end bar 1010..6000. The gap of 10 equals the line step in
  // ScrollThreeD.
  b.window = {0, m, e0 - s0, s0, m > 0 && e0 - s0 < m};
  b.start = {0, e0 - 10, 0, s0, e0 - 10 > 0};
  b.end = {s0 + 10, m, 0, e0, m > s0 + 10};
  return b;
}

bool ScrollThreeD(ThreeDBar bar, ScrollAction action, int thumb, ThreeDSettings& s, int32_t m) {
  const int32_t start = s.min_x, end = s.max_x;
  // ns and ne refer to the settings, while start and end keep the old values for the conditions
  // and for the comparison at the end.
  int32_t& ns = s.min_x;
  int32_t& ne = s.max_x;
  constexpr int32_t kStep = 10;
  switch (bar) {
    case ThreeDBar::Start:
      if (action == ScrollAction::LineLeft && start >= kStep) ns -= kStep;
      if (action == ScrollAction::LineRight && start < m - kStep && start < end - kStep)
        ns += kStep;
      if (action == ScrollAction::Thumb) ns = thumb;
      break;
    case ThreeDBar::Window: {
      // A page is the window's length, and both bounds get the same shift, so that length is kept.
      // With 6000 samples, 3000..5000 cannot page right, as 7000 lies past the data.
      const int32_t page = end - start;
      int32_t shift = 0;
      if (action == ScrollAction::LineLeft && start >= kStep) shift = -kStep;
      if (action == ScrollAction::LineRight && end < m - kStep) shift = kStep;
      if (action == ScrollAction::PageLeft && page < start) shift = -page;
      if (action == ScrollAction::PageRight && int64_t{end} + page <= m) shift = page;
      if (action == ScrollAction::Thumb) shift = thumb - start;
      ns += shift;
      ne += shift;
      break;
    }
    case ThreeDBar::End:
      if (action == ScrollAction::LineLeft && end >= kStep && end >= start + kStep) ne -= kStep;
      if (action == ScrollAction::LineRight && end < m - kStep) ne += kStep;
      if (action == ScrollAction::Thumb) ne = thumb;
      break;
  }
  return ns != start || ne != end;
}

std::string ThreeDTimeText(const ChannelTable& channels, int32_t sample, bool list_empty) {
  if (list_empty) return "0.000";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(channels.SamplesToMm(sample)) / 1000.0);
  return text;
}

void ZoomThreeD(AxisRanges& ranges, ThreeDSettings& settings, bool zoom_in) {
  const double f = zoom_in ? 0.5 : 2.0;
  // Both bounds scale about zero, not about the middle of the range: zooming in turns 1..3 into
  // 0.5..1.5. With autoscaling left on, AxisRangesFor would replace the result.
  ranges.y_lo *= f;
  ranges.y_hi *= f;
  settings.autoscale = 0;
}

AxisRanges OpeningRanges(const ThreeDSettings& settings, const Channel& channel1) {
  AxisRanges r;
  // A stored 0 means the bound is unset, and the two bounds are decided separately. The division
  // turns millivolts into the volts of GraphData.
  r.y_lo = settings.min_y == 0 ? channel1.display_min / 1000.0 : settings.min_y;
  r.y_hi = settings.max_y == 0 ? channel1.display_max / 1000.0 : settings.max_y;
  return r;
}

void WindowFromComponent(const ComponentEntry& component, const ChannelTable& channels,
                         ThreeDSettings& settings) {
  // Negative times become 0 and large ones are limited to what the settings can hold. The window
  // may still reach past the shortest entry; BuildGraphData limits it on use.
  const auto to_samples = [&](double mm) {
    const int64_t s = channels.MmToSamples(static_cast<int64_t>(mm));
    return static_cast<int32_t>(std::clamp<int64_t>(s, 0, std::numeric_limits<int32_t>::max()));
  };
  settings.min_x = to_samples(component.window_start);
  settings.max_x = to_samples(component.window_end);
}

float TraceDepth(int trace, int trace_count) {
  if (trace_count <= 1) return 0;
  return -(static_cast<float>(trace) / static_cast<float>(trace_count - 1) - 0.5f);
}

SceneColour PointColour(const GraphData& graph, int trace, double h) {
  const bool contour = graph.display_type != 0;
  const int s = graph.selected;
  // A contour quad takes its colour from the trace in front, so the trace before the selected one
  // changes too and both neighbouring strips stand out. The selection is tested ahead of the
  // summary and wins where both apply.
  if (s >= 0 && (trace == s || (contour && trace == s - 1))) {
    const SceneColour c = HeightColour(h);
    return {1 - c.r, 1 - c.g, 1 - c.b};
  }
  const int summary = graph.trace_count - 1;
  if (graph.summary && (trace == summary || (contour && trace == summary - 1))) {
    const float v = static_cast<float>(std::clamp(std::isnan(h) ? 0.0 : h, 0.0, 1.0));
    return {v, 1, v};
  }
  return HeightColour(h);
}

namespace {

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SceneVertex Vertex(float x, float y, float z, SceneColour c) {
  return {x, y, z, Byte(c.r), Byte(c.g), Byte(c.b), 255};
}

constexpr SceneColour kFloorGrey{0.7f, 0.7f, 0.7f};
constexpr SceneColour kTickGrey{0.45f, 0.45f, 0.45f};
constexpr float kCellHeight = 0.02f;

void AddQuad(std::vector<SceneVertex>& out, const SceneVertex& a, const SceneVertex& b,
             const SceneVertex& c, const SceneVertex& d) {
  out.insert(out.end(), {a, b, c, a, c, d});
}

// One vertex per point; the contour types flatten the surface at the top
// and bottom of the cube.
void AddPoints(const GraphData& g, const AxisRanges& r, SceneGeometry& scene) {
  // SceneColumns must have filled the columns already. Vertices are stored trace by trace, which
  // gives the index k x P + position that the line and quad lists use.
  const int T = g.trace_count, P = static_cast<int>(scene.columns.size());
  const double x_span = r.x_hi - r.x_lo, y_span = r.y_hi - r.y_lo;
  const bool flatten = g.display_type != 0;
  scene.points.resize(static_cast<size_t>(T) * static_cast<size_t>(P));
  SceneVertex* out = scene.points.data();
  for (int k = 0; k < T; ++k) {
    const float z = TraceDepth(k, T);
    for (const int32_t j : scene.columns) {
      // The ranges must not be empty, as their spans are divisors. The x position comes from the
      // original point index, so dropped columns do not shift the others.
      const double h = (g.y(k, j) - r.y_lo) / y_span;
      float y = static_cast<float>(h - 0.5);
      if (flatten) y = std::clamp(y, -0.5f, 0.5f);
      *out++ = Vertex(static_cast<float>((g.x(k, j) - r.x_lo) / x_span - 0.5), y, z,
                      PointColour(g, k, h));
    }
  }
}

void AddContours(const GraphData& g, SceneGeometry& scene) {
  const int T = g.trace_count, P = static_cast<int>(scene.columns.size());
  // Lines across the traces come every s columns: 300 columns give one every 10. The lower limit
  // of 1 prevents a remainder by zero below 30 columns.
  const int s = std::max(1, P / 30);
  const size_t quads = static_cast<size_t>(T - 1) * static_cast<size_t>(P - 1);
  scene.flat_quads.reserve(6 * quads);
  if (g.display_type == 2) scene.grid_lines.reserve(2 * quads + 2 * quads / static_cast<size_t>(s));
  const auto at = [P](int k, int j) {
    return static_cast<uint32_t>(static_cast<size_t>(k) * static_cast<size_t>(P) +
                                 static_cast<size_t>(j));
  };
  for (int k = 0; k + 1 < T; ++k) {
    for (int j = 0; j + 1 < P; ++j) {
      // B = (k, j), C = (k, j+1), A = (k+1, j), D = (k+1, j+1); both
      // triangles end on B, whose colour a whole quad takes.
      const uint32_t b = at(k, j), c = at(k, j + 1), a = at(k + 1, j), d = at(k + 1, j + 1);
      const QuadCells cells =
          ContourCells(scene.points[b].y, scene.points[c].y, scene.points[a].y, scene.points[d].y);
      auto& out = cells.across <= 1 && cells.along <= 1 ? scene.flat_quads : scene.height_quads;
      out.insert(out.end(), {a, d, b, d, c, b});
      if (g.display_type == 2) {
        // A quad adds its edge on trace k + 1 but not the one on trace k, so neighbouring strips
        // do not draw a shared edge twice.
        scene.grid_lines.insert(scene.grid_lines.end(), {a, d});
        if ((j + 1) % s == 0) scene.grid_lines.insert(scene.grid_lines.end(), {a, b});
      }
    }
  }
}

}  // namespace

void SceneColumns(const GraphData& g, int max_columns, std::vector<int32_t>& columns) {
  columns.clear();
  const int P = g.point_count, T = g.trace_count;
  if (max_columns <= 0 || P <= max_columns) {
    columns.resize(static_cast<size_t>(P));
    for (int j = 0; j < P; ++j) columns[static_cast<size_t>(j)] = j;
    return;
  }
  // Each bucket keeps where the highest and the lowest sample of any trace
  // lie, in time order, so that no peak or dip vanishes; the window's ends
  // stay where they are.
  const int buckets = std::max(1, (max_columns - 2) / 2);
  // The extremes are taken over all traces together, so the traces share one set of columns, which
  // AddContours needs to join them. A limit of 2048 gives 1023 buckets of up to two columns plus
  // the two ends.
  std::vector<float> top(static_cast<size_t>(P)), bottom(static_cast<size_t>(P));
  for (int j = 0; j < P; ++j)
    top[static_cast<size_t>(j)] = bottom[static_cast<size_t>(j)] = g.y(0, j);
  for (int k = 1; k < T; ++k)
    for (int j = 0; j < P; ++j) {
      const float v = g.y(k, j);
      top[static_cast<size_t>(j)] = std::max(top[static_cast<size_t>(j)], v);
      bottom[static_cast<size_t>(j)] = std::min(bottom[static_cast<size_t>(j)], v);
    }
  columns.push_back(0);
  for (int b = 0; b < buckets; ++b) {
    // The product is formed in 64 bits: 3000000 points times bucket 1000 exceeds int. A bucket
    // ends where the next begins, so no point is passed over.
    const int from = static_cast<int>(int64_t{P} * b / buckets);
    const int to = static_cast<int>(int64_t{P} * (b + 1) / buckets);
    int hi = from, lo = from;
    for (int j = from; j < to; ++j) {
      if (top[static_cast<size_t>(j)] > top[static_cast<size_t>(hi)]) hi = j;
      if (bottom[static_cast<size_t>(j)] < bottom[static_cast<size_t>(lo)]) lo = j;
    }
    for (const int j : {std::min(hi, lo), std::max(hi, lo)})
      if (j > columns.back()) columns.push_back(j);
  }
  if (columns.back() != P - 1) columns.push_back(P - 1);
}

QuadCells ContourCells(float y_kj, float y_kj1, float y_k1j, float y_k1j1) {
  const float across = std::max(std::fabs(y_k1j - y_kj), std::fabs(y_k1j1 - y_kj1));
  const float along = std::max(std::fabs(y_kj1 - y_kj), std::fabs(y_k1j1 - y_k1j));
  return {static_cast<int>(across / kCellHeight), static_cast<int>(along / kCellHeight)};
}

SceneGeometry BuildScene(const GraphData& g, const AxisRanges& r, double start_minutes,
                         double end_minutes, int max_columns) {
  SceneGeometry scene;
  BuildScene(g, r, start_minutes, end_minutes, scene, max_columns);
  return scene;
}

void BuildScene(const GraphData& g, const AxisRanges& r, double start_minutes, double end_minutes,
                SceneGeometry& scene, int max_columns) {
  for (auto* v : {&scene.points, &scene.triangles, &scene.lines}) v->clear();
  for (auto* v : {&scene.trace_lines, &scene.flat_quads, &scene.height_quads, &scene.grid_lines})
    v->clear();
  scene.columns.clear();
  scene.labels.clear();
  AddQuad(scene.triangles, Vertex(-0.5f, -0.5f, -0.5f, kFloorGrey),
          Vertex(0.5f, -0.5f, -0.5f, kFloorGrey), Vertex(0.5f, -0.5f, 0.5f, kFloorGrey),
          Vertex(-0.5f, -0.5f, 0.5f, kFloorGrey));
  const int T = g.trace_count;
  if (T > 0 && end_minutes > start_minutes) {
    // Ticks stand at whole minutes inside the window: 1.5..4.2 gives 2, 3 and 4, the first at 0.5
    // / 2.7 - 0.5, about -0.315. A minute is marked at both the front and back edges.
    for (double t = std::ceil(start_minutes); t <= std::floor(end_minutes); t += 1) {
      const float x = static_cast<float>((t - start_minutes) / (end_minutes - start_minutes) - 0.5);
      scene.lines.push_back(Vertex(x, -0.5f, 0.5f, kTickGrey));
      scene.lines.push_back(Vertex(x, -0.5f, 0.4f, kTickGrey));
      scene.lines.push_back(Vertex(x, -0.5f, -0.5f, kTickGrey));
      scene.lines.push_back(Vertex(x, -0.5f, -0.4f, kTickGrey));
    }
  }
  if (g.has_data) {
    // The order matters: the points are laid out by the columns, and the contours read the heights
    // of the points.
    SceneColumns(g, max_columns, scene.columns);
    const int P = static_cast<int>(scene.columns.size());
    AddPoints(g, r, scene);
    if (g.display_type == 0) {
      scene.trace_lines.reserve(2 * static_cast<size_t>(T) * static_cast<size_t>(P));
      for (int k = 0; k < T; ++k) {
        const uint32_t first =
            static_cast<uint32_t>(static_cast<size_t>(k) * static_cast<size_t>(P));
        for (uint32_t j = 0; j + 1 < static_cast<uint32_t>(P); ++j)
          scene.trace_lines.insert(scene.trace_lines.end(), {first + j + 1, first + j});
      }
    } else {
      AddContours(g, scene);
    }
  }
  for (int k = 0; k < T && static_cast<size_t>(k) < g.labels.size(); ++k)
    if (!g.labels[static_cast<size_t>(k)].empty())
      scene.labels.push_back({g.labels[static_cast<size_t>(k)], -0.9f, -0.5f, TraceDepth(k, T)});
  if (!g.areas.empty() && T > 0) {
    // A single trace has no spacing; its bar takes most of the cube's depth.
    const float c = T > 1 ? 1.0f / static_cast<float>(T - 1) : 1.0f;
    // Bars stand on the side wall at x = 0.5, centred on their traces. With three traces the
    // spacing is 0.5 and a bar is 0.4 deep. The colour runs from red at 0 to white at 1.
    for (size_t k = 0; k < g.areas.size(); ++k) {
      const float a = std::clamp(g.areas[k], 0.0f, 1.0f);
      const SceneColour colour{1, a, a};
      const float mid = TraceDepth(static_cast<int>(k), T);
      const float z0 = mid - 0.4f * c, z1 = mid + 0.4f * c;
      AddQuad(scene.triangles, Vertex(0.5f, -0.5f, z1, colour), Vertex(0.5f, -0.5f, z0, colour),
              Vertex(0.5f, a - 0.5f, z0, colour), Vertex(0.5f, a - 0.5f, z1, colour));
    }
  }
}

}  // namespace corv::view
