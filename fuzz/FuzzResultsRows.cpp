// Arbitrary bytes as a results file read for the results database. Every
// text must be valid UTF-8 that fits its column, every peak row must hold
// values of its columns' kinds, and reading must never fail on a file that
// opened.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "core/Text.h"
#include "delivery/ResultsRows.h"
#include "fuzz/FuzzSupport.h"

namespace {

using corv::fuzz::Check;

void CheckText(const std::string& text) {
  Check(corv::Utf16Length(text) <= corv::kResultsTextLimit);
  Check(corv::SanitizeUtf8(text) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  corv::ResultsRows rows;
  Check(corv::ReadResultsRows(corv::fuzz::InputPath(), rows) == corv::ResultsReadStatus::Read);
  for (const std::string& text : rows.header) CheckText(text);
  for (const auto& peak : rows.peaks) {
    for (size_t k = 0; k < corv::kPeakColumnCount; ++k) {
      const corv::SqlValue& v = peak[k];
      if (std::holds_alternative<std::monostate>(v)) continue;
      switch (corv::kPeakColumns[k].kind) {
        case corv::SqlKind::Text:
          CheckText(std::get<std::string>(v));
          break;
        case corv::SqlKind::Integer: {
          const int64_t n = std::get<int64_t>(v);
          Check(n >= INT32_MIN && n <= INT32_MAX);
          break;
        }
        case corv::SqlKind::Real:
          Check(std::isfinite(std::get<double>(v)));
          break;
      }
    }
  }
  return 0;
}
