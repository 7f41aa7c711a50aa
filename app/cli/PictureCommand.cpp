// picture: a chromatogram drawn as the view draws it, off screen, and saved
// as a JPEG of its plot area.

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/FileStation.h"
#include "core/Paths.h"
#include "method/OverallSettings.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "ui/canvas/Picture.h"
#include "view/StationView.h"

namespace corv::cli {

namespace {

// Reads a pixel size, or gives the fallback when the option is absent. The end pointer catches
// text without digits and trailing characters such as "800px". A number too big for long is
// clamped by strtol to its limit and then fails the upper bound.
int SizeOption(const CliArgs& args, const char* name, int fallback) {
  const auto value = args.Option(name);
  if (!value) return fallback;
  char* end = nullptr;
  const long n = std::strtol(value->c_str(), &end, 10);
  if (end == value->c_str() || *end != '\0' || n < 200 || n > 10000)
    throw UsageError{std::string("--") + name + " takes a number of pixels from 200 to 10000"};
  return static_cast<int>(n);
}

// Without a method the whole run is shown, its values filling the panel.
void FitWindowToRun(Station& station) {
  Channel& c = station.channels()[0];
  OverallSettings& o = station.method().overall;
  // The time window starts at 0 and is at least 1000 wide, so a very short or empty run still gets
  // a usable axis.
  o.display_start = 0;
  o.display_end =
      static_cast<int32_t>(std::max<int64_t>(1000, station.channels().SamplesToMm(c.sample_count)));
  // With no samples there is no lowest or highest value to read, so the value range stays as it
  // was.
  if (c.sample_count <= 0) return;
  const auto [lo, hi] = std::minmax_element(c.samples.begin(), c.samples.begin() + c.sample_count);
  // One operand is made a double first, so the difference cannot overflow an integer. The floor of
  // 1 keeps a flat trace from getting a range of zero height.
  const double span = std::max(1.0, static_cast<double>(*hi) - *lo);
  // Leaves a margin of 5 percent on each side and divides by 1000 for the display. Samples from
  // 1000 to 21000 have a span of 20000 and a margin of 1000, which gives 0 to 22.
  c.display_min = (*lo - span * 0.05) / 1000.0;
  c.display_max = (*hi + span * 0.05) / 1000.0;
}

}  // namespace

int RunPicture(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 2) throw UsageError{"expected a chromatogram file and a picture"};
  // The picture's own size: the view around it is larger by its margins.
  const int width = SizeOption(args, "width", 1000);
  const int height = SizeOption(args, "height", 500);
  const auto method = args.Option("method");
  FileStation files(args, err);
  if (!files.Open("picture", method, 0, args.positional[0])) return 1;
  Station& station = files.station();
  if (!method) FitWindowToRun(station);

  // The drawing needs Qt's fonts, not a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "corvantile-cli";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  if (!ui::SaveChannelPictureOfSize(view::StationViewSources(station), 0, width, height,
                                    args.positional[1])) {
    err << "corvantile-cli picture: cannot write " << args.positional[1] << "\n";
    return 1;
  }
  if (args.json) out << nlohmann::json{{"picture", args.positional[1]}}.dump() << "\n";
  return 0;
}

}  // namespace corv::cli
