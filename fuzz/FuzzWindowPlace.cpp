// Arbitrary bytes as the kept place of a window: a place is accepted only
// with room inside it, and nothing is read beyond the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "method/WindowPlace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int l = 0, r = 0, t = 0, b = 0;
  if (corv::ParseWindowPlace(text, l, r, t, b)) corv::fuzz::Check(r > l && b > t);
  return 0;
}
