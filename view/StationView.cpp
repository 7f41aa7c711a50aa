/*
 * Connects a Station to the chromatogram view. The view reads the tables through pointers and asks
 * the lambdas anew at each call, so both follow the running station, while the separator and the
 * two display settings are read once, when the sources are built. The station must therefore
 * outlive the sources. Thumbnails go the other way: a hook in the station calls the view.
 */
#include "view/StationView.h"

#include <unistd.h>

#include "acquisition/Datalogger.h"
#include "core/Messages.h"
#include "method/SettingsKeys.h"
#include "method/UserProfile.h"
#include "platform/Host.h"
#include "station/Station.h"
#include "tools/UserCalc.h"
#include "view/ViewTexts.h"

namespace corv::view {

ViewSources StationViewSources(Station& s) {
  ViewSources v;
  v.channels = &s.channels();
  v.overall = &s.method().overall;
  v.integration = &s.integration();
  v.quant = &s.quant();
  v.results = &s.results();
  v.decimal_separator = UserDecimalSeparator();
  v.full_path = s.settings().Read(settings::kDisplayFullPath) != 0;
  v.debug_times = s.settings().Read(settings::kOstrandDebugTimes) != 0;
  v.control_file = [&s] { return s.method().current_control_file; };
  v.working_dir = [] {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
  };
  // Program values are kept in hundredths of their unit.
  v.program_value = [&s](int channel) -> std::optional<double> {
    const Channel& c = s.channels()[channel];
    // No value without a program, unless the hardware loopback is on. Otherwise a stored 1250
    // gives 12.5.
    if (c.program.empty() && !s.method().overall.hardware_loopback) return std::nullopt;
    return s.programs().last_output()[static_cast<size_t>(channel)] / 100.0;
  };
  v.datalogger_value = [&s](int channel) {
    return DataloggerValue(s.acquisition(), channel, s.channels()[channel].last_value / 1000.0);
  };
  v.software_loopback = [&s] { return s.acquisition().software_loopback; };
  v.alarm_red = [&s] { return s.alarm_flash().red(); };
  v.text_calc1 = [&s](const Channel& c, const ComponentEntry& row, int64_t apex) {
    const PeakRecord* peak = nullptr;
    for (const PeakRecord& r : c.peak_results) {
      // Matched by address, so row must be the entry the peak results point to, not a copy.
      // Without a match the calculation gets a null peak.
      if (r.component == &row && r.apex == apex) {
        peak = &r;
        break;
      }
    }
    return EvaluateTextCalc(&row, peak, 0, c, &s.results().measure);
  };
  return v;
}

void InstallThumbnailWriter(Station& station, std::function<ChromatogramView*()> view_of) {
  Host& host = station.host();
  station.chromatograms().hooks.write_thumbnail = [view_of, &host](const Channel& c,
                                                                   const std::string& path) {
    // Asked for at each write, so the view may come or go after the hook is installed.
    ChromatogramView* view = view_of();
    if (view == nullptr || c.index < 0 || c.index >= kChannelCount) return false;
    host.Trace(LookupString(text::kThumbnailStart));
    // A thumbnail that cannot be created is skipped.
    const bool written = view->WriteThumbnail(c.index, path);
    host.Trace(LookupString(text::kThumbnailDone));
    return written;
  };
}

std::unique_ptr<ChromatogramView> InstallHeadlessView(Station& station) {
  auto view = std::make_unique<ChromatogramView>(StationViewSources(station));
  // The hook keeps this bare pointer; the caller owns the view and must keep it as long as the
  // hook can run.
  ChromatogramView* raw = view.get();
  InstallThumbnailWriter(station, [raw] { return raw; });
  return view;
}

}  // namespace corv::view
