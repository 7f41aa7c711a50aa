#pragma once
// The print context of a running installation: its results, settings file
// and printer-busy flag, with the results pass that refreshes a channel
// before its report. The program adds the abort procedure, the status
// window and the picture reader.

#include "postrun/Report.h"

namespace corv {

class Station;

PrintContext StationPrintContext(Station& station);

}  // namespace corv
