/*
 * Converts a channel's component table to and from comma-separated lines, with one ordered list of
 * field descriptions driving both directions. Reading collects the rows in a separate list, places
 * them in the channel together and then runs the calibration hook on the rows of the table.
 * Writing renders the whole table to a string before handing it to the file. A file opened by path
 * and a section of an already open file share the row code and differ in how the header is handled
 * and in who owns the file.
 */
#include "quant/ComponentFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <list>
#include <new>
#include <vector>

#include "core/ChromatogramFile.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "core/TextEscapes.h"
#include "platform/Host.h"
#include "quant/ComponentTable.h"

namespace corv {

namespace {

// ---------------------------------------------------------------- Fields

enum class FieldKind { Int, Real, Text, CalcText };

using TextGetter = std::string_view (*)(const ComponentEntry&);
using TextSetter = void (*)(ComponentEntry&, std::string_view);

// Describes one column of a line. The kind decides which members may be used: int_member for Int,
// real_member and decimals for Real, get and set for both text kinds. The others stay null, so
// build entries with the functions below, which keep kind and pointers in step.
struct FieldSpec {
  FieldKind kind;
  int32_t ComponentEntry::*int_member = nullptr;
  double ComponentEntry::*real_member = nullptr;
  int decimals = 0;
  TextGetter get = nullptr;
  TextSetter set = nullptr;
};

FieldSpec Int(int32_t ComponentEntry::*m) {
  return {.kind = FieldKind::Int, .int_member = m};
}
FieldSpec Real(double ComponentEntry::*m, int decimals) {
  return {.kind = FieldKind::Real, .real_member = m, .decimals = decimals};
}
FieldSpec Text(TextGetter get, TextSetter set) {
  return {.kind = FieldKind::Text, .get = get, .set = set};
}
// The index is a template parameter because get and set are plain function pointers. A lambda that
// captured an index would not convert to one.
template <size_t I>
FieldSpec Calc() {
  return {.kind = FieldKind::CalcText,
          .get = [](const ComponentEntry& c) -> std::string_view { return c.calc_expr[I]; },
          .set = [](ComponentEntry& c, std::string_view t) { c.calc_expr[I] = t; }};
}
template <size_t I>
FieldSpec TextCalc() {
  return {.kind = FieldKind::CalcText,
          .get = [](const ComponentEntry& c) -> std::string_view { return c.text_calc_expr[I]; },
          .set = [](ComponentEntry& c, std::string_view t) { c.text_calc_expr[I] = t; }};
}

const std::vector<FieldSpec>& Fields() {
  using C = ComponentEntry;
  // The order of the entries is the file format, since ParseComponentLine and FormatComponentLine
  // both walk this list. Moving or inserting an entry shifts the later columns of existing files.
  // The list is built on the first call and shared afterwards. The getters return views into the
  // row, so a view is valid only while that row's text stays unchanged.
  static const std::vector<FieldSpec> fields = {
      Int(&C::number),
      Text([](const C& c) -> std::string_view { return c.name; },
           [](C& c, std::string_view t) { c.name = t; }),
      Real(&C::window_start, 2),
      Real(&C::window_end, 2),
      Real(&C::istd_amount, 3),
      Text([](const C& c) -> std::string_view { return c.units; },
           [](C& c, std::string_view t) { c.units = t; }),
      Text([](const C& c) -> std::string_view { return c.calibration_file; },
           [](C& c, std::string_view t) { c.calibration_file = t; }),
      Int(&C::peak_rule),
      Real(&C::multiplier, 8),
      Int(&C::measure_by),
      Int(&C::istd_peak),
      Real(&C::expected, 2),
      Int(&C::ref_peak),
      Int(&C::measure_alarm),
      Real(&C::measure_low, 2),
      Real(&C::measure_high, 2),
      Int(&C::area_alarm),
      Real(&C::area_low, 2),
      Real(&C::area_high, 2),
      Int(&C::alarm_sound),
      Int(&C::alarm_relay),
      Int(&C::alarm_relay_number),
      Int(&C::alarm_print),
      Int(&C::alarm_command),
      Text([](const C& c) -> std::string_view { return c.alarm_command_text; },
           [](C& c, std::string_view t) { c.alarm_command_text = t; }),
      Int(&C::time_slice),
      Int(&C::signal_alarm),
      Real(&C::signal_low, 2),
      Real(&C::signal_high, 2),
      Int(&C::check_during_run),
      Calc<0>(),
      Calc<1>(),
      Calc<2>(),
      Calc<3>(),
      Calc<4>(),
      Calc<5>(),
      Calc<6>(),
      Calc<7>(),
      TextCalc<0>(),
      TextCalc<1>(),
  };
  return fields;
}

// ---------------------------------------------------------------- Reading a line

bool ConvertText(const FieldSpec& spec, std::string_view field, ComponentEntry& row) {
  if (field.empty()) return false;  // a text conversion needs at least one character
  // Only the first character is tested, so "*abc" clears the text just as "*" does.
  if (field[0] == '*') {
    spec.set(row, {});
    return true;
  }
  const std::string clean = SanitizeUtf8(field);
  // A name saved from "A,B" stands in the file as "A_B" and stays "A_B" here, while a calculation
  // text gets its comma back.
  spec.set(row, spec.kind == FieldKind::CalcText ? UnescapeCommas(clean) : clean);
  return true;
}

// A false result makes ParseComponentLine stop at this field, so later columns are not tried.
bool ConvertField(const FieldSpec& spec, std::string_view field, ComponentEntry& row) {
  switch (spec.kind) {
    case FieldKind::Int:
      return ParseLeadingInt32(field, row.*spec.int_member);
    case FieldKind::Real:
      return ParseLeadingReal(field, row.*spec.real_member);
    case FieldKind::Text:
    case FieldKind::CalcText:
      return ConvertText(spec, field, row);
  }
  return false;
}

// ---------------------------------------------------------------- Writing a line

std::string_view UpToLineBreak(std::string_view text) {
  // Without a line break find_first_of gives npos, and substr then returns the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

void AppendField(std::string& out, const FieldSpec& spec, const ComponentEntry& row) {
  switch (spec.kind) {
    case FieldKind::Int:
      AppendInt(out, row.*spec.int_member);
      break;
    case FieldKind::Real:
      AppendFixed(out, row.*spec.real_member, spec.decimals);
      break;
    case FieldKind::Text:
    case FieldKind::CalcText:
      // The text is cut before it is escaped. A line break left in it would split the row, and its
      // second half would be read as a row of its own.
      out += EscapeCommas(UpToLineBreak(spec.get(row)));
      break;
  }
}

// ---------------------------------------------------------------- Reading a file

enum class BodyEnd { Done, BadLine, OutOfMemory };

bool EndsTable(std::string_view line) {
  // The cast matters where char is signed: the first byte of a non-ASCII UTF-8 character would be
  // negative there, compare below 0x20 and end the table early.
  return line.empty() || static_cast<unsigned char>(line[0]) < 0x20 || line[0] == '<';
}

// Reads row lines until a line that ends the table, which is left unread.
BodyEnd ReadRowLines(InputFile& file, std::list<ComponentEntry>& rows) {
  std::string line;
  for (;;) {
    // The position is taken before the line is read, so that the line ending the table can be
    // given back to whoever reads the file next.
    const int64_t line_start = file.Tell();
    if (!file.ReadLine(line, kComponentLineLimit)) return BodyEnd::Done;
    if (EndsTable(line)) {
      file.Seek(line_start);
      return BodyEnd::Done;
    }
    // A fresh row for each line means that columns missing at its end hold the defaults of
    // ComponentEntry, not values of the line before.
    ComponentEntry row;
    // "1,A,0,500,0,mg,x" converts 7 fields and is accepted. "1,A,0,500,0,,x" has seven columns
    // too, but the empty units stop it after 5, so it is a bad line.
    if (ParseComponentLine(line, row) < kComponentMinimumFields) return BodyEnd::BadLine;
    try {
      rows.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
      return BodyEnd::OutOfMemory;
    }
  }
}

// The rows read, good ones before a bad line included, are put in order all
// at once, which keeps a long table from taking a search per row.
BodyEnd ReadRows(InputFile& file, Channel& channel, int& count) {
  std::list<ComponentEntry> rows;
  // Memory can also run out in the line buffer or while a line is parsed, outside the inner try.
  // The exception then lands here and end still holds this starting value.
  BodyEnd end = BodyEnd::OutOfMemory;
  try {
    end = ReadRowLines(file, rows);
  } catch (const std::bad_alloc&) {
  }
  // The count must be taken before the move, which leaves the list empty.
  count = static_cast<int>(rows.size());
  InsertComponents(channel, std::move(rows));
  return end;
}

// The tagged block of an embedded table, when it has one, must name the
// component kind. The open file stays open either way.
bool ReadSectionHeader(InputFile& file, const std::string& path, Host& host) {
  // A table without a tagged block is accepted as it stands, and its first row is then the next
  // line to be read.
  if (file.Peek() != '<') return true;
  TaggedList list;
  if (ReadTaggedHeader(file, path, "", false, list, host) != kTaggedRead) return false;
  if (list.Take("TYPE") == kComponentFileType) return true;
  ShowFileNotice(host, Message(msg::kNotCorrectType, {std::string_view(path)}));
  return false;
}

bool OpenComponentFile(InputFile& file, const std::string& path, Host& host) {
  if (!file.Open(ToNativePath(path), true)) {
    ReportOpenError(host, file.error(), path,
                    Message(msg::kFileNotFound, {std::string_view(path)}));
    return false;
  }
  TaggedList list;
  return ReadTaggedHeader(file, path, kComponentFileType, false, list, host) == kTaggedRead;
}

void ReadCalibrationFiles(Channel& channel, const std::string& path,
                          const CalibrationFileHooks* calibration) {
  // A hook can be absent in two ways, as a null pointer or as an empty function. Calling an empty
  // std::function would throw.
  if (calibration == nullptr || !calibration->read) return;
  for (ComponentEntry& row : channel.components) calibration->read(row, path);
}

// Callers come here only once the header has been accepted, so a file of the wrong type leaves the
// old table in place. From here on the old rows are gone, even if the first line turns out to be
// bad. The calibration hook also runs after a bad line or lack of memory, for the rows that were
// kept.
int ReadTable(InputFile& file, const std::string& path, Channel& channel, Host& host,
              const CalibrationFileHooks* calibration, bool& out_of_memory) {
  ClearComponents(channel);
  int rows = 0;
  const BodyEnd end = ReadRows(file, channel, rows);
  if (end == BodyEnd::BadLine)
    ShowFileNotice(host, Message(msg::kCantReadComponents, {std::string_view(path)}));
  out_of_memory = end == BodyEnd::OutOfMemory;
  if (out_of_memory) host.Warn(Message(msg::kOutOfMemory));
  ReadCalibrationFiles(channel, path, calibration);
  return rows;
}

// ---------------------------------------------------------------- Writing a file

std::string SectionText(const Channel& channel) {
  std::string text;
  for (const ComponentEntry& row : channel.components) text += FormatComponentLine(row);
  return text;
}

bool WriteCalibrationFiles(const std::string& path, const Channel& channel, Host& host,
                           const CalibrationFileHooks* calibration) {
  if (calibration == nullptr || !calibration->write) return true;
  host.Trace(FormatText("Saving calibration files (channel %d)...", {int64_t{channel.index + 1}}));
  bool ok = true;
  for (const ComponentEntry& row : channel.components) {
    // The call stands before "&& ok" on purpose. The other way round, one failure would
    // short-circuit and the remaining rows would not get their calibration files written.
    if (!row.calibration_file.empty()) ok = calibration->write(row, path) && ok;
  }
  host.Trace("..saved");
  return ok;
}

}  // namespace

int ParseComponentLine(std::string_view line, ComponentEntry& row) {
  line = TrimLineEnd(line);
  int converted = 0;
  for (const FieldSpec& spec : Fields()) {
    const size_t comma = line.find(',');
    // When no comma is left, substr takes the rest of the line as the last field. The break comes
    // before the count, so converted tells how many leading fields are good.
    if (!ConvertField(spec, line.substr(0, comma), row)) break;
    ++converted;
    if (comma == std::string_view::npos) break;
    // A comma at the very end leaves an empty line here, so the next field is tried on empty text.
    // Columns beyond the last entry of Fields are ignored.
    line.remove_prefix(comma + 1);
  }
  return converted;
}

std::string FormatComponentLine(const ComponentEntry& row) {
  std::string out;
  bool first = true;
  for (const FieldSpec& spec : Fields()) {
    if (!first) out += ',';
    first = false;
    AppendField(out, spec, row);
  }
  out += "\r\n";
  return out;
}

int ReadComponentFile(const std::string& path, Channel& channel, InputFile* open_file, Host& host,
                      const CalibrationFileHooks* calibration, bool* out_of_memory) {
  bool no_memory = false;
  int rows = 0;
  if (open_file != nullptr) {
    // The open file belongs to the caller, so its mode is saved and put back whether or not the
    // section could be read.
    const bool text_mode = open_file->text_mode();
    open_file->set_text_mode(true);
    if (ReadSectionHeader(*open_file, path, host))
      rows = ReadTable(*open_file, path, channel, host, calibration, no_memory);
    open_file->set_text_mode(text_mode);
  } else {
    InputFile file;
    if (OpenComponentFile(file, path, host))
      rows = ReadTable(file, path, channel, host, calibration, no_memory);
  }
  // Set on both paths, so the caller need not initialise it. It is false when the file could not
  // be opened or its header was refused.
  if (out_of_memory != nullptr) *out_of_memory = no_memory;
  return rows;
}

bool WriteComponentSection(OutputFile& file, const Channel& channel) {
  // The rows are not attempted if the type line could not be written.
  return file.Write("<TYPE>=COMPONENT\n") && file.Write(SectionText(channel));
}

bool WriteComponentFile(const std::string& path, const Channel& channel, bool append, Host& host,
                        const CalibrationFileHooks* calibration) {
  host.Trace(FormatText("Saving component file %s (channel %d)...",
                        {std::string_view(path), int64_t{channel.index + 1}}));
  OutputFile file;
  const auto mode = append ? OutputFile::Mode::Append : OutputFile::Mode::Replace;
  if (!file.Open(ToNativePath(path), mode, true)) {
    ReportWriteError(host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, host);
  // The three steps run in this order, and the first failure skips the rest. Calibration files are
  // written only after the commit, so a table that could not be saved does not touch them.
  if (!writer.WriteType(kComponentFileType) || !writer.WriteBody(SectionText(channel)) ||
      !writer.Commit())
    return false;  // the writer has shown the error
  host.Trace("..saved");
  // From here false means that a calibration file failed although the table itself has been saved.
  return WriteCalibrationFiles(path, channel, host, calibration);
}

void InstallComponentSectionHooks(ChromatogramHooks& hooks, Host& host,
                                  const CalibrationFileHooks* calibration) {
  hooks.read_components = [&host, calibration](InputFile& file, Channel& channel,
                                               const std::string& path) {
    bool out_of_memory = false;
    ReadComponentFile(path, channel, &file, host, calibration, &out_of_memory);
    return !out_of_memory;
  };
  hooks.write_components = [&host, calibration](OutputFile& file, const Channel& channel) {
    if (!WriteComponentSection(file, channel)) return false;
    // The result is not passed on: a calibration file that fails does not make the chromatogram's
    // section count as failed.
    WriteCalibrationFiles(file.path(), channel, host, calibration);
    return true;
  };
}

}  // namespace corv
