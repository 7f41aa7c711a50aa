#include "method/EventFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <list>
#include <new>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "core/TextEscapes.h"
#include "method/EventTable.h"
#include "platform/Host.h"

namespace corv {

namespace {

constexpr std::string_view kEventFileType = "EVENT";
// Bytes enough for kEventLineMax UTF-16 units of UTF-8 and the line end.
constexpr size_t kLineByteLimit = kEventLineMax * 3 + 2;

// ---------------------------------------------------------------- Formats
//
// One format per kind, in the order lines are tried on reading: it matters
// where one keyword starts another ("ZERO" before "ZERO100", "INTEG RUBBER
// BAND" before "INTEG RUBBER BAND STOP"), because a blank may match nothing.
// The same format writes the line. Conversions: %c relay letter, %ld time,
// %lf sensitivity, %u pump, %s sound name (up to a blank), %[^"] quoted text.

struct LineFormat {
  int32_t kind;  // relay formats: the kind of relay A
  std::string_view format;
};

constexpr LineFormat kLineFormats[] = {
    {kRelayOnA, "%c ON AT %ld"},
    {kRelayOffA, "%c OFF AT %ld"},
    {kEventZero, "ZERO AT %ld"},
    {kEventReverse, "REVERSE AT %ld"},
    {kEventPeakSensitivity, "PEAK SENSITIVITY %lf AT %ld"},
    {kEventBaseSensitivity, "BASE SENSITIVITY %lf AT %ld"},
    {kEventIntegAuto, "INTEG AUTO AT %ld"},
    {kEventIntegNone, "INTEG NONE AT %ld"},
    {kEventIntegDrop, "INTEG DROP AT %ld"},
    {kEventIntegBased, "INTEG BASED AT %ld"},
    {kEventIntegLeadSkim, "INTEG LEAD SKIM AT %ld"},
    {kEventIntegTrailSkim, "INTEG TRAIL SKIM AT %ld"},
    {kEventIntegLeadHoriz, "INTEG LEAD HORIZ AT %ld"},
    {kEventIntegTrailHoriz, "INTEG TRAIL HORIZ AT %ld"},
    {kEventIntegImmediate, "INTEG IMMEDIATE AT %ld"},
    {kEventIntegInhibit, "INTEG INHIBIT AT %ld"},
    {kEventDosCommand, "DOS COMMAND \"%[^\"]\" AT %ld"},
    {kEventIntegRubberBand, "INTEG RUBBER BAND AT %ld"},
    {kEventSound, "SOUND AT %ld,%s"},
    {kEventZero100, "ZERO100 AT %ld"},
    {kEventAbsorbanceOn, "ABSORBANCE ON AT %ld"},
    {kEventAbsorbanceOff, "ABSORBANCE OFF AT %ld"},
    {kEventIntegZero, "INTEG ZERO AT %ld"},
    {kEventDataZero, "DATA ZERO AT %ld"},
    {kEventDataNormal, "DATA NORMAL AT %ld"},
    {kEventIntegRubberBandStop, "INTEG RUBBER BAND STOP AT %ld"},
    {kEventPumpStart, "PUMP START %u AT %ld"},
    {kEventPumpStop, "PUMP STOP %u AT %ld"},
    {kEventAutosamplerControl, "AUTOSAMPLER CONTROL \"%[^\"]\" AT %ld"},
};

const LineFormat* FormatOfKind(int32_t kind) {
  const int32_t base = IsRelayEvent(kind) ? kind - RelayOfEvent(kind) : kind;
  for (const auto& f : kLineFormats) {
    if (f.kind == base) return &f;
  }
  return nullptr;
}

enum class Conversion { None, Letter, Time, Real, Pump, Word, Quoted };

// The conversion that starts at format[i] ('%'), and its length.
Conversion ConversionAt(std::string_view format, size_t i, size_t& length) {
  static constexpr std::pair<std::string_view, Conversion> kConversions[] = {
      {"%ld", Conversion::Time},  {"%lf", Conversion::Real}, {"%u", Conversion::Pump},
      {"%c", Conversion::Letter}, {"%s", Conversion::Word},  {"%[^\"]", Conversion::Quoted},
  };
  for (const auto& [text, conversion] : kConversions) {
    if (format.substr(i, text.size()) == text) {
      length = text.size();
      return conversion;
    }
  }
  length = 1;
  return Conversion::None;
}

int CountConversions(std::string_view format) {
  return static_cast<int>(std::count(format.begin(), format.end(), '%'));
}

// ---------------------------------------------------------------- Reading

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t SkipSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos;
}

// The fields a line converted, by kind of conversion (each format has at
// most one of each).
struct ScannedFields {
  char letter = 0;
  int32_t time = 0;
  double value = 0;
  uint32_t pump = 0;
  std::string text;
};

// %ld into a 32-bit long: a time outside its range converts nothing.
bool ScanTime(std::string_view line, size_t& pos, int32_t& time) {
  return ScanInt32(line, pos, time);
}

// %u as strtoul reads it: a minus sign negates modulo 2^32; a magnitude
// beyond the range converts nothing.
bool ScanPump(std::string_view line, size_t& pos, uint32_t& pump) {
  constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
  int64_t v = 0;
  if (!ScanIntInRange(line, pos, -kMax, kMax, v)) return false;
  pump = static_cast<uint32_t>(v < 0 ? (kMax + 1 + v) & kMax : v);
  return true;
}

// %s: a run of non-blank characters after blanks.
bool ScanWord(std::string_view line, size_t& pos, std::string& text) {
  const size_t start = SkipSpace(line, pos);
  size_t end = start;
  while (end < line.size() && !IsSpace(line[end])) ++end;
  if (end == start) return false;
  text.assign(line.substr(start, end - start));
  pos = end;
  return true;
}

// %[^"]: everything up to the next double quote. An empty text converts too,
// so a row with an empty command or script reads back as it was written.
bool ScanQuoted(std::string_view line, size_t& pos, std::string& text) {
  const size_t end = std::min(line.find('"', pos), line.size());
  text.assign(line.substr(pos, end - pos));
  pos = end;
  return true;
}

bool ScanConversion(Conversion conversion, std::string_view line, size_t& pos, ScannedFields& out) {
  switch (conversion) {
    case Conversion::Letter:
      if (pos >= line.size()) return false;
      out.letter = line[pos++];
      return true;
    case Conversion::Time:
      return ScanTime(line, pos, out.time);
    case Conversion::Real:
      return ScanReal(line, pos, out.value);
    case Conversion::Pump:
      return ScanPump(line, pos, out.pump);
    case Conversion::Word:
      return ScanWord(line, pos, out.text);
    case Conversion::Quoted:
      return ScanQuoted(line, pos, out.text);
    case Conversion::None:
      break;
  }
  return false;
}

// Matches `line` against `format` as scanf would, but bounded: returns the
// number of conversions made before the first mismatch.
int ScanLine(std::string_view line, std::string_view format, ScannedFields& out) {
  int converted = 0;
  size_t pos = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char f = format[i];
    if (f == ' ') {
      pos = SkipSpace(line, pos);
      ++i;
    } else if (f == '%') {
      size_t length = 0;
      const Conversion conversion = ConversionAt(format, i, length);
      if (!ScanConversion(conversion, line, pos, out)) break;
      ++converted;
      i += length;
    } else {
      if (pos >= line.size() || line[pos] != f) break;
      ++pos;
      ++i;
    }
  }
  return converted;
}

// The row for a line that matched `format`, or nothing when its fields do
// not make one (a relay letter outside A..H).
std::optional<EventEntry> MakeRow(const LineFormat& format, const ScannedFields& fields) {
  EventEntry row;
  row.kind = format.kind;
  row.time = fields.time;
  if (IsRelayEvent(format.kind)) {
    if (fields.letter < 'A' || fields.letter > 'H') return std::nullopt;
    row.kind = format.kind + (fields.letter - 'A');
  } else if (IsSensitivityEvent(format.kind)) {
    row.value = fields.value;
  } else if (IsPumpEvent(format.kind)) {
    row.pump = fields.pump;
  } else if (format.kind == kEventAutosamplerControl) {
    row.text = UnescapeNewlines(fields.text);
  } else if (IsTextEvent(format.kind)) {
    row.text = fields.text;
  }
  return row;
}

bool MatchesCompletely(const LineFormat& format, int converted) {
  // A sound line without a name is still a sound: the name is optional.
  if (format.kind == kEventSound) return converted >= 1;
  return converted == CountConversions(format.format);
}

// ---------------------------------------------------------------- Writing

// Every CR, LF or CR LF of `text` as one CR LF, so that each line break of
// a script is escaped and none can end the body line.
std::string NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string BlankLineBreaks(std::string_view text) {
  std::string out(text);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}

std::string TextAsWritten(const EventEntry& row) {
  if (row.kind == kEventAutosamplerControl) return EscapeNewlines(NormalizeLineBreaks(row.text));
  return BlankLineBreaks(row.text);
}

void AppendConversion(std::string& out, Conversion conversion, const EventEntry& row) {
  switch (conversion) {
    case Conversion::Letter:
      out += static_cast<char>('A' + RelayOfEvent(row.kind));
      break;
    case Conversion::Time:
      AppendInt(out, row.time);
      break;
    case Conversion::Real:
      AppendFixed(out, row.value, 6);
      break;
    case Conversion::Pump:
      AppendInt(out, row.pump);
      break;
    case Conversion::Word:
    case Conversion::Quoted:
      out += TextAsWritten(row);
      break;
    case Conversion::None:
      break;
  }
}

// ---------------------------------------------------------------- Files

// Opens the body of the event file `name`; false after the notices.
bool OpenEventFile(InputFile& file, const std::string& name, Host& host) {
  if (!file.Open(ToNativePath(name), true)) {
    ReportOpenError(host, file.error(), name,
                    Message(msg::kCantFindEventFile, {std::string_view(name)}));
    return false;
  }
  TaggedList list;
  if (ReadTaggedHeader(file, name, kEventFileType, false, list, host) != kTaggedRead) {
    ShowFileNotice(host, Message(msg::kEventFileInvalid, {std::string_view(name)}));
    file.Close();
    return false;
  }
  return true;
}

// The next body line cut to kEventLineMax units; false at the end of the
// body (end of file, or a line starting with a control character).
bool ReadBodyLine(InputFile& file, std::string& line) {
  if (!file.ReadLine(line, kLineByteLimit)) return false;
  line = SanitizeUtf8(line);
  line.resize(CutToUtf16Units(line, kEventLineMax).size());
  return !line.empty() && static_cast<unsigned char>(line[0]) >= 0x20;
}

// The rows are put in time order all at once, which keeps a long file from
// taking a search through the table per row.
bool ReadEventBody(InputFile& file, Channel& channel, Host& host) {
  std::list<EventEntry> rows;
  bool out_of_memory = false;
  try {
    std::string line;
    while (ReadBodyLine(file, line)) {
      if (auto row = ParseEventLine(line)) rows.push_back(std::move(*row));
    }
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  InsertEvents(channel, std::move(rows));  // the rows read so far stay
  if (out_of_memory) host.Warn(Message(msg::kOutOfMemory));
  return !out_of_memory;
}

}  // namespace

std::optional<EventEntry> ParseEventLine(std::string_view line) {
  for (const auto& format : kLineFormats) {
    ScannedFields fields;
    if (MatchesCompletely(format, ScanLine(line, format.format, fields))) {
      return MakeRow(format, fields);
    }
  }
  return std::nullopt;
}

std::string FormatEventLine(const EventEntry& row) {
  const LineFormat* format = IsKnownEventKind(row.kind) ? FormatOfKind(row.kind) : nullptr;
  if (format == nullptr) return {};
  std::string out;
  const std::string_view f = format->format;
  for (size_t i = 0; i < f.size();) {
    size_t length = 1;
    const Conversion conversion = f[i] == '%' ? ConversionAt(f, i, length) : Conversion::None;
    if (conversion == Conversion::None) {
      out += f[i];
    } else {
      AppendConversion(out, conversion, row);
    }
    i += length;
  }
  out += "\r\n";
  return out;
}

bool ReadEventFile(Channel& channel, const std::string& data_dir, Host& host) {
  if (channel.event_file.empty()) return false;
  const std::string name = JoinPath(data_dir, channel.event_file);
  InputFile file;
  if (!OpenEventFile(file, name, host)) return false;
  ClearEvents(channel);
  return ReadEventBody(file, channel, host);
}

bool WriteEventFile(const Channel& channel, const std::string& path, Host& host) {
  std::vector<std::string> body;
  for (const EventEntry& row : channel.events) {
    std::string line = FormatEventLine(row);
    if (!line.empty()) body.push_back(std::move(line));  // kinds outside 0..42 are skipped
  }
  return WriteTaggedBodyFile(path, kEventFileType, body, "event file", channel.index + 1, host);
}

void ReadAllEventFiles(ChannelTable& channels, const std::string& data_dir, Host& host) {
  for (Channel& channel : channels) {
    if (!ReadEventFile(channel, data_dir, host)) ClearEvents(channel);
  }
}

}  // namespace corv
