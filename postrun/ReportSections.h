#pragma once
// The sections of a channel's report and the tables other printouts share,
// each drawn on a started page at its cursor.

#include "postrun/ReportPage.h"

namespace corv {

void PrintHeader(ReportPage& page, int channel);
void PrintChromatogram(ReportPage& page, int channel);
void PrintResults(ReportPage& page, int channel);

// The tables of the printed program, event table and component table, in
// the channel's report font.
void PrintProgramTable(ReportPage& page, int channel);
void PrintEventRows(ReportPage& page, int channel);
void PrintComponentRows(ReportPage& page, int channel);

// One line of text at the left edge plus `indent` device units, on the
// cursor line, cut at the right edge.
void PrintLine(ReportPage& page, std::string_view text, int indent = 0);

}  // namespace corv
