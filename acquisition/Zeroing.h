#pragma once
// Zeroing a channel: readings from now on start from 0, or the present
// absorbance reads 0.

#include "core/Channel.h"

namespace corv {

// `zero_offset` −= the last reading: `last_raw_value` in absorbance mode
// (the offset works on the transmitted signal), else `last_value`.
void ZeroChannel(Channel& channel);
// `absorbance_reference` −= `absorbance`.
void ZeroAbsorbance(Channel& channel);

// The user's commands: with Shift held they clear the offset or the
// reference instead.
void ZeroCommand(Channel& channel, bool shift);
void ZeroAbsorbanceCommand(Channel& channel, bool shift);

}  // namespace corv
