// threed: the 3D display's list files without a display. "list" writes a
// list of chromatogram files; "show" loads a list as the window would and
// prints what its scene is built from.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/RecordJson.h"
#include "core/Paths.h"
#include "view/ThreeD.h"
#include "view/ThreeDListFile.h"

namespace corv::cli {

namespace {

// Both verbs pass chromatograms one after another through the last channel of a CliSession, using
// the callbacks that Hooks builds, and collect them in a ThreeDList. RunList fills the list from
// the command line and saves it; RunShow loads a saved list, derives the graph data and axis
// ranges from it and prints them. The callbacks also count files that fail to load, and that count
// reaches the output of both verbs.
constexpr int kChannel6 = kChannelCount - 1;

// Files go through channel 6 as in the window; channel 1 takes the rate of
// the first run that loads, so that window times come out in its minutes.
view::ThreeDFileHooks Hooks(CliSession& session, int& failed) {
  // The callbacks hold session and failed by reference, so both must outlive the returned hooks.
  // The callers keep them as locals declared before the call that uses the hooks.
  view::ThreeDFileHooks hooks;
  hooks.load_channel6 = [&session, &failed](const std::string& path, bool) {
    if (!session.LoadChromatogram(kChannel6, path)) {
      ++failed;
      return false;
    }
    Channel& first = session.channels()[0];
    // A channel that already holds samples keeps its rate, since changing it would alter the times
    // of its own data.
    if (first.samples.empty() && first.rate_hz != session.channels()[kChannel6].rate_hz)
      first.rate_hz = session.channels()[kChannel6].rate_hz;
    return true;
  };
  hooks.release_channel6 = [&session] { FreeSampleBuffer(session.channels()[kChannel6]); };
  return hooks;
}

int RunList(const CliArgs& args, std::ostream& out, std::ostream& err) {
  // The verb itself is positional 0, so the output path is 1 and the input files start at 2.
  if (args.positional.size() < 3) throw UsageError{"expected OUT.3D and at least one FILE"};
  CliSession session(err, args.settings_file);
  view::ThreeDList list;
  ThreeDSettings settings;
  int failed = 0;
  const std::vector<std::string> files(args.positional.begin() + 2, args.positional.end());
  view::AddThreeDFiles(files, list, settings, session.channels(), Hooks(session, failed));
  if (!view::SaveThreeDList(args.positional[1], list, session.host())) return 1;
  if (args.json)
    out << JsonText(
               nlohmann::ordered_json{
                   {"written", args.positional[1]}, {"entries", list.size()}, {"skipped", failed}},
               -1)
        << "\n";
  // The list is written even when some files did not load. With three files and one failure the
  // output says "skipped": 1 and the exit code is 1, so a script must not take that code to mean
  // that no list was written.
  return failed == 0 ? 0 : 1;
}

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf.
std::string Fixed(double v, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

int RunShow(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 2) throw UsageError{"expected LIST.3D"};
  CliSession session(err, args.settings_file);
  view::ThreeDList list;
  ThreeDSettings settings;
  int failed = 0;
  const std::string& path = args.positional[1];
  if (!view::LoadThreeDList(path, FolderPart(path), list, settings, session.channels(),
                            Hooks(session, failed), session.host()))
    return 1;
  // These are set after the load, which is also handed settings, and before BuildGraphData reads
  // them. The three values therefore hold whatever the load left there, and moving them above it
  // would lose that certainty.
  settings.autoscale = 1;
  settings.areas = 1;
  settings.description = 1;
  const view::GraphData graph = view::BuildGraphData(list, settings);
  const view::AxisRanges ranges = view::AxisRangesFor(graph, {});
  const ChannelTable& channels = session.channels();
  // The conversion works from the channel table, so it must run after the load, whose callback may
  // have set channel 1's rate.
  const auto minutes = [&](int32_t s) { return view::ThreeDTimeText(channels, s, list.empty()); };
  if (args.json) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    // Areas are matched to entries by index. When the graph carries none, each entry shows 0
    // instead of reading an empty vector.
    for (size_t k = 0; k < list.size(); ++k)
      entries.push_back({{"file", list[k].data_file},
                         {"sample_count", list[k].sample_count},
                         {"area", graph.areas.empty() ? 0.0 : graph.areas[k]}});
    out << JsonText(nlohmann::ordered_json{{"entries", entries},
                                           {"skipped", failed},
                                           {"window",
                                            {{"start", graph.start},
                                             {"end", graph.end},
                                             {"start_minutes", minutes(graph.start)},
                                             {"end_minutes", minutes(graph.end)},
                                             {"points", graph.point_count}}},
                                           {"x_range", {ranges.x_lo, ranges.x_hi}},
                                           {"y_range", {ranges.y_lo, ranges.y_hi}}})
        << "\n";
    // Skipped files do not change the exit code here, unlike in RunList; a script has to look at
    // "skipped".
    return 0;
  }
  // The skipped count appears in the text form only when it is above zero, while the JSON form
  // always carries it.
  out << "entries: " << list.size()
      << (failed > 0 ? " (" + std::to_string(failed) + " skipped)" : "") << "\n";
  for (size_t k = 0; k < list.size(); ++k)
    out << "  " << k + 1 << "  " << list[k].data_file << "  " << list[k].sample_count
        << " samples  area " << Fixed(graph.areas.empty() ? 0.0 : graph.areas[k], "%.4f") << "\n";
  out << "window: samples " << graph.start << " to " << graph.end << " (" << minutes(graph.start)
      << " to " << minutes(graph.end) << " min), " << graph.point_count << " points\n";
  out << "x range: " << ranges.x_lo << " to " << ranges.x_hi << "\n";
  // Six significant digits suit voltages of any size: 0.0123456789 prints as 0.0123457.
  out << "y range: " << Fixed(ranges.y_lo, "%.6g") << " to " << Fixed(ranges.y_hi, "%.6g")
      << " V\n";
  return 0;
}

}  // namespace

int RunThreeD(const CliArgs& args, std::ostream& out, std::ostream& err) {
  // With no arguments the verb is empty, matches neither name and ends in the same usage error as
  // an unknown one.
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb == "list") return RunList(args, out, err);
  if (verb == "show") return RunShow(args, out, err);
  throw UsageError{"expected list or show"};
}

}  // namespace corv::cli
