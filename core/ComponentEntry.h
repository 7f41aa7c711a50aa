#pragma once
// The ComponentEntry record a channel owns. Its file format and algorithms live with
// the subsystem that owns the table.

#include <cstdint>

namespace corv {

struct ComponentEntry {
  int32_t time = 0;  // milli-minutes
};

}  // namespace corv
