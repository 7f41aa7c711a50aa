// Arbitrary bytes as the tooltip file. Keys and texts stay within their
// limits, and a numbered text it replaces can be formatted with the built-in
// text's arguments whatever conversions the file puts in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/Messages.h"
#include "ui/TooltipTable.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using corv::ui::TooltipTable;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  TooltipTable table;
  const int added = table.Read(in);
  Check(added >= 0 && static_cast<size_t>(added) == table.size());
  for (const char* key : {"8", "200", "9009", "UserCalc110", "IDOK"}) {
    if (const auto text = table.Find(key)) Check(text->size() <= TooltipTable::kMaxLine);
  }
  // Overrides of texts that take a string, a number or nothing.
  (void)corv::Message(8, {std::string_view("RUN.CHR")});
  (void)corv::Message(9009, {int64_t{3}});
  (void)corv::Message(200);
  (void)corv::ui::LookupString("", 8);
  corv::ClearStringOverrides();
  return 0;
}
