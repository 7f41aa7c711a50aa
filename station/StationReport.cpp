/*
 * Gathers what printing a report needs from a station; the context keeps pointers and a
 * reference-capturing callback into it, so the station must outlive it.
 */
#include "station/StationReport.h"

#include "integration/PeakResults.h"
#include "station/Station.h"

namespace corv {

PrintContext StationPrintContext(Station& station) {
  PrintContext ctx{station.results()};
  ctx.settings = &station.settings();
  ctx.printer_busy = &station.printer_busy();
  ctx.logins_in_force = station.method_context().user_logged_in;
  ctx.rebuild_results = [&station](int channel) {
    BuildPeakResults(station.channels(), channel, station.integration());
  };
  return ctx;
}

}  // namespace corv
