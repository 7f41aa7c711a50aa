/*
 * Adjusts the offset or reference from the latest reading without recomputing that reading, so a
 * second zeroing needs a new reading first.
 */
#include "acquisition/Zeroing.h"

#include <algorithm>
#include <limits>

namespace corv {

// Offset 200 and reading 50 give 150, so the same signal then reads 0.
void ZeroChannel(Channel& channel) {
  const int32_t reading = channel.absorbance_mode ? channel.last_raw_value : channel.last_value;
  const int64_t offset = int64_t{channel.zero_offset} - reading;
  channel.zero_offset = static_cast<int32_t>(std::clamp<int64_t>(
      offset, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ZeroAbsorbance(Channel& channel) {
  channel.absorbance_reference -= channel.absorbance;
}

void ZeroCommand(Channel& channel, bool shift) {
  if (shift) {
    channel.zero_offset = 0;
  } else {
    ZeroChannel(channel);
  }
}

void ZeroAbsorbanceCommand(Channel& channel, bool shift) {
  if (shift) {
    channel.absorbance_reference = 0.0;
  } else {
    ZeroAbsorbance(channel);
  }
}

}  // namespace corv
