// Arbitrary bytes as the list of results files waiting for the database.
// Every entry read must come back the same through the list's own text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "delivery/PendingImports.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto files = corv::ParsePendingImports(text);
  corv::fuzz::Check(corv::ParsePendingImports(corv::FormatPendingImports(files)) == files);
  return 0;
}
