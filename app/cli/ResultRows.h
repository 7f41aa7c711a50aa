#pragma once
// The results table of a channel for the command line: one row per peak
// record, then one per component of the table that no record names, with
// the results columns as CSV or JSON.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"
#include "quant/PeakMeasure.h"

namespace corv::cli {

// The columns shown when none are asked for: Component, Number, Retention,
// Height, Area, Area %, Internal, Units.
inline constexpr std::string_view kDefaultResultColumns = "0,1,2,3,4,5,8,9";

// Column numbers from a comma-separated list of numbers or headers; throws
// UsageError naming an entry that is neither.
std::vector<int> ParseColumnList(std::string_view list);

// A heading line and one line per row, the cells with their columns'
// decimals, texts quoted when they hold a comma, quote or line break.
std::string ResultsCsv(const MeasureContext& ctx, const Channel& channel,
                       const std::vector<int>& columns);

// Every column of every row under its header: texts as strings, numbers as
// numbers, empty cells as null.
nlohmann::ordered_json ResultsJson(const MeasureContext& ctx, const Channel& channel);

}  // namespace corv::cli
