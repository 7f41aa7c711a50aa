#pragma once
// The printed autosampler queue, on the report's page model: a title line
// with the queue file's name, then one line per row with its number, control
// file and data file, new pages as they fill.

#include <string>

#include "postrun/Report.h"

namespace corv {

class AutosamplerQueue;

PrintOutcome PrintQueue(PrintContext& ctx, view::PrintDevice& device, const AutosamplerQueue& queue,
                        const std::string& queue_file);

}  // namespace corv
