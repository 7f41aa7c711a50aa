#include "method/ProgramFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "method/Program.h"
#include "platform/Host.h"

namespace corv {

namespace {

// Bytes enough for kProgramLineMax characters of UTF-8.
constexpr size_t kLineByteLimit = kProgramLineMax * 4;
// Rates are held within this many hundredths per minute, so that every
// segment's line, with its rate in "%f", fits the line the reader takes. A
// rate this steep ramps in no time either way.
constexpr double kMaxRampRate = 1e17;

double HeldRate(double hundredths) {
  if (std::isnan(hundredths)) return 0;
  return std::clamp(hundredths, -kMaxRampRate, kMaxRampRate);
}

bool FitsInt32(double value) {
  return value >= -2147483648.0 && value < 2147483648.0;
}

// Units to hundredths, cut toward zero, with the binary error of the
// multiplication forgiven when the result is meant to be whole.
std::optional<int32_t> ToHundredths(double units) {
  const double scaled = units * 100.0;
  const double nearest = std::nearbyint(scaled);
  const double tolerance = std::max(1e-6, std::fabs(scaled) * 1e-12);
  const double value = std::fabs(scaled - nearest) <= tolerance ? nearest : std::trunc(scaled);
  if (!FitsInt32(value)) return std::nullopt;
  return static_cast<int32_t>(value);
}

struct SegmentNumbers {
  double start = 0;
  int64_t hold = 0;
  double rate = 0;
  double end = 0;
};

// "SEGMENT=%lf,%ld,%lf,%lf": every number must be there; text after the
// last one is ignored.
std::optional<SegmentNumbers> ScanSegmentNumbers(std::string_view line) {
  SegmentNumbers n;
  size_t pos = 0;
  const bool ok = ScanLiteral(line, pos, "SEGMENT=") && ScanReal(line, pos, n.start) &&
                  ScanLiteral(line, pos, ",") && ScanInt(line, pos, n.hold) &&
                  ScanLiteral(line, pos, ",") && ScanReal(line, pos, n.rate) &&
                  ScanLiteral(line, pos, ",") && ScanReal(line, pos, n.end);
  if (!ok) return std::nullopt;
  return n;
}

bool OpenProgramFile(InputFile& file, const std::string& name, Host& host) {
  if (!file.Open(ToNativePath(name), true)) {
    ReportOpenError(host, file.error(), name,
                    Message(msg::kFileNotFound, {std::string_view(name)}));
    return false;
  }
  TaggedList list;
  return ReadTaggedHeader(file, name, kProgramFileType, false, list, host) == kTaggedRead;
}

// The next body line cut to kProgramLineMax characters; false at the end of
// the body (end of file, or a line that starts with a control character).
bool ReadBodyLine(InputFile& file, std::string& line) {
  if (!file.ReadLine(line, kLineByteLimit)) return false;
  line = SanitizeUtf8(line);
  line.resize(CutToUtf16Units(line, kProgramLineMax).size());
  return !line.empty() && static_cast<unsigned char>(line[0]) > 0x1F;
}

void ReadSegments(InputFile& file, Channel& channel, Host& host) {
  std::string line;
  while (ReadBodyLine(file, line)) {
    const auto segment = ParseSegmentLine(line);
    if (!segment) continue;
    try {
      channel.program.push_back(*segment);
    } catch (const std::bad_alloc&) {
      host.Warn(Message(msg::kOutOfMemory));
      return;
    }
  }
}

}  // namespace

std::optional<ProgramSegment> ParseSegmentLine(std::string_view line) {
  const auto n = ScanSegmentNumbers(line);
  if (!n) return std::nullopt;
  const auto start = ToHundredths(n->start);
  const auto end = ToHundredths(n->end);
  const double rate = HeldRate(n->rate * 100.0);
  const bool hold_fits = n->hold >= std::numeric_limits<int32_t>::min() &&
                         n->hold <= std::numeric_limits<int32_t>::max();
  if (!start || !end || !hold_fits) return std::nullopt;
  return MakeSegment(*start, static_cast<int32_t>(n->hold), rate, *end);
}

std::string FormatSegmentLine(const ProgramSegment& segment) {
  std::string out = "SEGMENT=";
  AppendFixed(out, segment.start_value / 100.0, 2);
  out += ',';
  AppendInt(out, segment.hold_time);
  out += ',';
  AppendFixed(out, HeldRate(segment.ramp_rate) / 100.0, 6);
  out += ',';
  AppendFixed(out, segment.end_value / 100.0, 2);
  out += "\r\n";
  return out;
}

bool ReadProgramFile(Channel& channel, const std::string& data_dir, Host& host) {
  ClearProgram(channel);
  if (channel.temp_file.empty()) {
    channel.program_in_use = 0;
    return false;
  }
  const std::string name = JoinPath(data_dir, channel.temp_file);
  InputFile file;
  if (!OpenProgramFile(file, name, host)) {
    channel.program_in_use = 0;
    return false;
  }
  channel.program_in_use = 1;
  ReadSegments(file, channel, host);
  return true;
}

bool WriteProgramFile(const Channel& channel, const std::string& path, Host& host) {
  std::vector<std::string> body;
  for (const ProgramSegment& segment : channel.program) body.push_back(FormatSegmentLine(segment));
  return WriteTaggedBodyFile(path, kProgramFileType, body, "temperature file", channel.index + 1,
                             host);
}

void LoadChannelProgram(Channel& channel, const std::string& data_dir, Host& host) {
  if (!channel.program_in_use) {
    ClearProgram(channel);
    channel.temp_file.clear();
    return;
  }
  if (!ReadProgramFile(channel, data_dir, host)) return;
  const int64_t total = ProgramTotalTime(channel);
  if (total > 0) {
    channel.run_length =
        static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
  }
}

void LoadAllPrograms(ChannelTable& channels, const std::string& data_dir, Host& host) {
  for (Channel& channel : channels) LoadChannelProgram(channel, data_dir, host);
}

}  // namespace corv
