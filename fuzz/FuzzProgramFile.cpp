// Arbitrary bytes as program file lines and as a whole program file. A
// segment written and read again writes the same line; a program read from a
// file survives a save and a load with all its segments and the same bytes;
// setpoints and outputs over any time are computed without overflow.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "fuzz/FuzzSupport.h"
#include "method/OverallSettings.h"
#include "method/Program.h"
#include "method/ProgramFile.h"
#include "method/ProgramOutput.h"
#include "platform/HeadlessHost.h"

namespace {

// A file that cannot be opened reads as an empty string, so two results are worth comparing only
// once the writes behind them have been checked.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A line that does not parse is passed over. The first written form may differ from the input;
// from then on, parsing and formatting must reproduce it exactly.
void CheckLine(std::string_view line) {
  const auto segment = corv::ParseSegmentLine(line);
  if (!segment) return;
  const std::string written = corv::FormatSegmentLine(*segment);
  const auto again = corv::ParseSegmentLine(written);
  corv::fuzz::Check(again.has_value());
  // Compared without tolerance, so the written text has to carry each value in full.
  corv::fuzz::Check(again->start_value == segment->start_value &&
                    again->end_value == segment->end_value &&
                    again->hold_time == segment->hold_time);
  corv::fuzz::Check(corv::FormatSegmentLine(*again) == written);
}

// Splits at LF only, so a CR stays in its line. "a\n\nb" gives "a", "" and "b"; a final LF adds no
// empty line.
void CheckLines(std::string_view input) {
  while (!input.empty()) {
    const size_t end = input.find('\n');
    CheckLine(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
}

// Setpoints at the segment boundaries and far beyond, and every output kind.
void CheckOutputs(corv::ChannelTable& channels) {
  corv::OverallSettings overall;
  // The span between these two limits is 4294967295, so subtracting them in int32_t would
  // overflow.
  overall.gradient_max = std::numeric_limits<int32_t>::max();
  overall.gradient_min = std::numeric_limits<int32_t>::min();
  overall.pump_speed = 3.5;
  overall.use_pump_speed_calibration = 1;
  corv::ProgramOutput output(channels, overall, nullptr);
  const int64_t total = corv::ProgramTotalTime(channels[0]);
  // The last time, 1099511627776, does not fit in 32 bits; -total tries a time before the start.
  for (const int64_t t : {int64_t{0}, total / 2, total, total + 1, -total, int64_t{1} << 40}) {
    for (int type = 0; type < 3; ++type) {
      // All three channels change type before any output is computed, so no call sees a mix.
      for (int ch : {0, 1, 5}) channels[ch].temperature_type = type;
      // The result is dropped: only a crash or a sanitizer report can fail here.
      for (int ch : {0, 1, 5}) output.ComputeOutput(ch, t);
    }
  }
}

void CheckFile() {
  corv::HeadlessHost host;
  corv::ChannelTable channels;
  corv::Channel& channel = channels[0];
  channel.index = 0;
  channel.temp_file = corv::fuzz::InputPath();
  if (!corv::ReadProgramFile(channel, "", host) || corv::fuzz::ScratchDir().empty()) return;
  // The same segments in all three channels make the total time taken from channel 0 fit each of
  // them.
  for (int ch : {1, 5}) channels[ch].program = channel.program;
  CheckOutputs(channels);
  const std::string saved = corv::fuzz::ScratchDir() + "/saved.tem";
  corv::fuzz::Check(corv::WriteProgramFile(channel, saved, host));
  corv::Channel reread;
  reread.temp_file = saved;
  corv::fuzz::Check(corv::ReadProgramFile(reread, "", host));
  corv::fuzz::Check(reread.program.size() == channel.program.size());
  const std::string resaved = corv::fuzz::ScratchDir() + "/resaved.tem";
  corv::fuzz::Check(corv::WriteProgramFile(reread, resaved, host));
  corv::Channel third;
  third.temp_file = resaved;
  corv::fuzz::Check(corv::ReadProgramFile(third, "", host));
  // Overwrites the first save, so the comparison below is between the second and third
  // generations.
  corv::fuzz::Check(corv::WriteProgramFile(third, saved, host));
  corv::fuzz::Check(Bytes(saved) == Bytes(resaved));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (corv::fuzz::StoreInput(data, size)) CheckFile();
  return 0;
}
