#pragma once
// The ProgramSegment record a channel owns. Its file format and algorithms live with
// the subsystem that owns the table.

#include <cstdint>

namespace corv {

struct ProgramSegment {
  int32_t time = 0;  // milli-minutes
};

}  // namespace corv
