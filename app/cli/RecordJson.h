#pragma once
// The integration records as JSON and CSV, under their own field names.

#include <nlohmann/json.hpp>
#include <string>

#include "core/IntegrationPoint.h"

namespace corv::cli {

// The document as text. A file name that is not valid UTF-8 has its bad
// bytes replaced by U+FFFD instead of failing the whole output.
template <typename Json>
std::string JsonText(const Json& doc, int indent = 2) {
  return doc.dump(indent, ' ', false, Json::error_handler_t::replace);
}

nlohmann::ordered_json PointJson(const IntegrationPoint& p);
nlohmann::ordered_json PeakJson(const PeakRecord& r);

// CSV header and rows with the same fields, reals with six decimals.
std::string PointCsvHeader();
std::string PointCsvRow(const IntegrationPoint& p);
std::string PeakCsvHeader();
std::string PeakCsvRow(const PeakRecord& r);

}  // namespace corv::cli
