// Arbitrary bytes as a results file read for the results database. A file
// that opened is read or refused (too large, or not a whole results file
// with the line that shows it); when read, every text must be valid UTF-8
// that fits its column and every peak row must hold a value of its
// column's kind in every column.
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
  corv::ResultsProblem problem;
  const corv::ResultsReadStatus status =
      corv::ReadResultsRows(corv::fuzz::InputPath(), rows, nullptr, &problem);
  Check(status != corv::ResultsReadStatus::NotOpened);
  if (status == corv::ResultsReadStatus::NotResults) {
    Check(!problem.what.empty());
    Check(problem.line <= corv::kMaxResultsLines + 1);
    return 0;
  }
  if (status != corv::ResultsReadStatus::Read) return 0;
  for (const std::string& text : rows.header) CheckText(text);
  for (const auto& peak : rows.peaks) {
    for (size_t k = 0; k < corv::kPeakColumnCount; ++k) {
      const corv::SqlValue& v = peak[k];
      Check(!std::holds_alternative<std::monostate>(v));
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
