#pragma once
// A channel's temperature, pressure or gradient program (Channel::program):
// a list of segments in program order, each holding its start value for a
// while and then ramping to its end value. The setpoint at any run time is
// read from it; without a program the channel rests at its `isotemp`.

#include <cstdint>

#include "core/Channel.h"
#include "core/ProgramSegment.h"

namespace corv {

// (end - start) × 1000 / rate milli-minutes, truncated; 0 when the rate is 0.
// A result beyond the 32-bit range is held at its limit.
int32_t RampTime(int32_t start_value, int32_t end_value, double ramp_rate);

// A segment from the values a program file or dialog gives, in hundredths
// of a unit (the rate per minute), with its ramp time computed.
ProgramSegment MakeSegment(int32_t start_value, int32_t hold_time, double ramp_rate,
                           int32_t end_value);

// Frees every segment. `program_in_use` is left as it is.
void ClearProgram(Channel& channel);

// Inserts a copy of `segment` before position `position` (0 = first), or at
// the end for -1 or a position past the end, and marks the program as in
// use. False when memory runs out (the program is unchanged).
bool InsertSegment(Channel& channel, const ProgramSegment& segment, int position = -1);

// The sum of the hold and ramp times of every segment, in milli-minutes.
int64_t ProgramTotalTime(const Channel& channel);

// The program's value at `t` milli-minutes into the run, in hundredths of a
// unit: `isotemp` when the program is not in use or empty. Before and during
// each segment's hold its start value, along its ramp the straight line to
// its end value, and after the last segment that segment's end value. A
// segment whose start differs from the previous end steps to its own start.
int32_t Setpoint(const Channel& channel, int64_t t);

// The same value in whole units (degrees, PSI or percent): the "Temperature"
// results column shows it for a peak's retention time.
double ProgramValueAt(const Channel& channel, int64_t retention_mm);

}  // namespace corv
