#pragma once
// Program files (.TEM temperature, .FLO pressure, .GRA gradient): a tagged
// text file of TYPE "TEMPERATURE" for all three kinds, followed by one line
// per segment in program order, in units (not hundredths):
//
//   SEGMENT=50.00,2000,10.000000,100.00
//
// start value, hold time in milli-minutes, ramp rate per minute, end value.
// Each line is written with "\r\n" through the text-mode file, so it ends
// CR CR LF on disk as the files of earlier installations do; readers accept
// either ending. Numbers are written and read whatever the user's locale.

#include <optional>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "core/ProgramSegment.h"

namespace corv {

class Host;

inline constexpr std::string_view kProgramFileType = "TEMPERATURE";
// Longest body line looked at, in characters; the rest of a longer line is dropped.
inline constexpr size_t kProgramLineMax = 254;

// The segment a body line describes: "SEGMENT=%lf,%ld,%lf,%lf" with all four
// numbers. Values become hundredths of a unit, cut toward zero; a value that
// is a whole number of hundredths but lands just below it in binary (0.29 ×
// 100 = 28.999...) counts as that number, so a file written here reads back
// unchanged. Rates are held within ±1e15 units per minute (such a ramp takes
// no time), so that every line written fits the line read. Nothing when a
// number is missing or a value or hold is beyond the 32-bit range.
std::optional<ProgramSegment> ParseSegmentLine(std::string_view line);

// "SEGMENT=%.2f,%ld,%f,%.2f\r\n" for `segment`.
std::string FormatSegmentLine(const ProgramSegment& segment);

// Reads the channel's `temp_file` (joined to `data_dir`) into its program.
// The program is cleared first. False, with `program_in_use` cleared, when
// `temp_file` is empty, the file is missing ("File %s not found") or is not
// a program file (notice 14). Lines that do not parse are skipped without
// notice. When memory runs out "Out of memory" is shown and the segments
// read so far stay; the result is then still true.
bool ReadProgramFile(Channel& channel, const std::string& data_dir, Host& host);

// Writes the channel's program to `path`. A failure is shown as a file
// notice, the previous file stays, and the result is false.
bool WriteProgramFile(const Channel& channel, const std::string& path, Host& host);

// After a control file load, for one channel: with `program_in_use` set the
// program file is read and, when its total time is positive, becomes the
// channel's run length; otherwise the program is cleared and `temp_file`
// emptied.
void LoadChannelProgram(Channel& channel, const std::string& data_dir, Host& host);

// LoadChannelProgram for all six channels.
void LoadAllPrograms(ChannelTable& channels, const std::string& data_dir, Host& host);

}  // namespace corv
