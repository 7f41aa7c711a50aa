/*
 * Turns a component's calibration block into tagged text and back. For writing, CalibrationValues
 * lists the keys with their values and CalibrationBody makes the curve and QC lines;
 * FormatCalibrationFile and WriteCalibrationFile both build on these two. For reading,
 * ReadCalibrationFile clears the block, takes the values by key, appends the body lines and then
 * fits the curve from the loaded levels. Numbered keys come from the same helpers in both
 * directions, while fixed keys are spelled out once in the writer and once in the reader and must
 * be kept equal.
 */
#include "quant/CalibrationFile.h"

#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "platform/Host.h"
#include "quant/QcTracking.h"

namespace corv {

namespace {

using TaggedValues = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kPointPrefix = "POINT=";
// Indexed by sample type, the last index of the QC arrays. The names become part of the keys, so a
// changed order would attach stored values to another type.
constexpr std::array<std::string_view, kQcSampleTypes> kQcTypeNames = {"BLANK", "SAMPLE", "SPIKE",
                                                                       "QCC"};

// ---------------------------------------------------------------- Keys

std::string Numbered(std::string_view head, int n) {
  std::string key(head);
  AppendInt(key, n);
  return key;
}

// Levels count from 0 in memory and from 1 in the file: head "QC LEVEL ", level 0 and type 1 give
// "QC LEVEL 1 SAMPLE".
std::string QcLevelKey(std::string_view head, int level, int type) {
  return Numbered(head, level + 1) + " " + std::string(kQcTypeNames[static_cast<size_t>(type)]);
}

// Here the type is written as a number, not a name, and all three indexes are raised by one:
// "LCL", level 0, view 1 and type 2 give "QC LCL OVERRIDE LEVEL 1 VIEW 2 TYPE 3".
std::string QcLimitKey(std::string_view bound, int level, int view, int type) {
  return Numbered(
      Numbered(Numbered(std::string("QC ") + std::string(bound) + " OVERRIDE LEVEL ", level + 1) +
                   " VIEW ",
               view + 1) +
          " TYPE ",
      type + 1);
}

// The time stamps keep their low 32 bits, written as a signed 32-bit number.
int64_t Low32(int64_t t) {
  // 3000000000 becomes -1294967296, which ReadTimestamp turns back into 3000000000. A time of 2^32
  // or more loses its high bits and does not come back.
  return static_cast<int32_t>(static_cast<uint32_t>(t));
}

// Only the first number's decimals are chosen by the caller: 2.5 with 9 decimals and 100 give
// "2.500000000,100.000000". ReadPair takes this form apart again.
std::string Pair(double a, int a_decimals, double b) {
  std::string out = FormatFixed(a, a_decimals);
  out += ',';
  AppendFixed(out, b);
  return out;
}

std::string IntText(int64_t v) {
  std::string out;
  AppendInt(out, v);
  return out;
}

// ---------------------------------------------------------------- Writing

void AddLevelValues(const ComponentCalibration& cal, TaggedValues& v) {
  // The file groups the keys by kind, all levels first, then the previous responses, then the
  // weights. ReadLevelValues goes level by level instead, which works because values are looked up
  // by key and not by position.
  for (int i = 0; i < kCalibrationLevels; ++i) {
    const CalibrationLevel& l = cal.levels[static_cast<size_t>(i)];
    v.emplace_back(Numbered("CALIB LEVEL ", i + 1), Pair(l.amount, 9, l.response));
  }
  for (int i = 0; i < kCalibrationLevels; ++i) {
    const CalibrationLevel& l = cal.levels[static_cast<size_t>(i)];
    v.emplace_back(Numbered("CALIB PREVIOUS LEVEL ", i + 1), Pair(l.previous1, 9, l.previous2));
  }
  for (int i = 0; i < kCalibrationLevels; ++i)
    v.emplace_back(Numbered("CALIB WEIGHT ", i + 1),
                   IntText(cal.level_weight[static_cast<size_t>(i)]));
}

void AddQcValues(const ComponentCalibration& cal, TaggedValues& v) {
  // The type runs in the outer loop although the arrays are indexed level first, so the file lists
  // every level of BLANK before the first of SAMPLE.
  for (int t = 0; t < kQcSampleTypes; ++t)
    for (int l = 0; l < kQcLevels; ++l)
      v.emplace_back(QcLevelKey("QC LEVEL ", l, t), FormatFixed(cal.qc_expected[l][t]));
  for (int t = 0; t < kQcSampleTypes; ++t)
    for (int l = 0; l < kQcLevels; ++l)
      v.emplace_back(QcLevelKey("QC POINTS USED LEVEL ", l, t), IntText(cal.qc_points_used[l][t]));
  for (int l = 0; l < kQcLevels; ++l)
    for (int w = 0; w < kQcViews; ++w)
      for (int t = 0; t < kQcSampleTypes; ++t) {
        const QcLimitOverride& o = cal.qc_limit_override[l][w][t];
        v.emplace_back(QcLimitKey("LCL", l, w, t), FormatFixed(o.lower));
        v.emplace_back(QcLimitKey("UCL", l, w, t), FormatFixed(o.upper));
      }
  // The three slots of qc_mdl are told apart by index alone; ReadQcValues must use the same index
  // for each key.
  v.emplace_back("QC MIN DET LEVEL", FormatFixed(cal.qc_mdl[0]));
  v.emplace_back("QC MIN QNT LEVEL", FormatFixed(cal.qc_mdl[1]));
  v.emplace_back("QC PRC QNT LIMIT", FormatFixed(cal.qc_mdl[2]));
}

TaggedValues CalibrationValues(const ComponentCalibration& cal) {
  TaggedValues v;
  v.emplace_back("RECALIB METHOD", IntText(cal.fit_method));
  v.emplace_back("CALIB HISTORY LEVEL", IntText(cal.history_use));
  v.emplace_back("CALIB DESCENDING", IntText(cal.descending));
  v.emplace_back("CALIB TIMESTAMP", IntText(Low32(cal.calib_time)));
  v.emplace_back("CALIB LOGLOG", IntText(cal.loglog));
  AddLevelValues(cal, v);
  AddQcValues(cal, v);
  return v;
}

std::string CalibrationBody(const ComponentCalibration& cal) {
  std::string body;
  for (const CurvePoint& p : cal.curve)
    body += std::string(kPointPrefix) + Pair(p.x, 6, p.y) + "\r\n";
  // The count is compared before it is raised, so with a limit of 51 the 52nd entry ends the loop.
  // As the newest entries stand first, it is the oldest that are dropped.
  int written = 0;
  for (const QcEntry& e : cal.qc_history) {
    if (written++ == kQcHistoryWritten) break;
    body += FormatQcLine(e);
  }
  return body;
}

// ---------------------------------------------------------------- Reading values

// A value beyond 32 bits is as good as none: the field keeps what it had.
void ReadInt(TaggedList& list, std::string_view key, int32_t& field) {
  int32_t v = 0;
  if (ParseLeadingInt32(list.Take(key), v)) field = v;
}

// Parses into a local first, so a missing or unreadable number leaves the field at its cleared
// value.
void ReadReal(TaggedList& list, std::string_view key, double& field) {
  double v = 0;
  if (ParseLeadingReal(list.Take(key), v)) field = v;
}

// "%lf,%lf": the first number, and the second when a comma and a number follow.
void ReadPair(TaggedList& list, std::string_view key, double& first, double& second) {
  // Each number is stored as soon as it is read: "5,abc" sets the first field to 5 and leaves the
  // second alone, and a text without a leading number changes neither.
  const std::string text = list.Take(key);
  size_t pos = 0;
  double v = 0;
  if (!ScanReal(text, pos, v)) return;
  first = v;
  if (ScanLiteral(text, pos, ",") && ScanReal(text, pos, v)) second = v;
}

// A weight is a count: one below 0 leaves the level out; one beyond 32 bits
// is no weight, and the field keeps what it had.
void ReadWeight(TaggedList& list, std::string_view key, uint32_t& field) {
  // Read as 64 bits so that negative numbers and the whole unsigned range both fit before the
  // cast. -3 becomes 0 and 3000000000 is kept, while 5000000000 fails the range check and leaves
  // the weight at its cleared 1.
  int64_t v = 0;
  size_t pos = 0;
  if (!ScanIntInRange(list.Take(key), pos, INT32_MIN, std::numeric_limits<uint32_t>::max(), v))
    return;
  field = static_cast<uint32_t>(std::max<int64_t>(v, 0));
}

// The low 32 bits of the time, written signed; a value beyond 32 bits either
// way is no time.
void ReadTimestamp(TaggedList& list, int64_t& field) {
  // The range admits the signed and the unsigned spelling of the same 32 bits: -1294967296 and
  // 3000000000 both give 3000000000. The cast through uint32_t keeps the stored time from being
  // negative.
  int64_t v = 0;
  size_t pos = 0;
  if (ScanIntInRange(list.Take("CALIB TIMESTAMP"), pos, INT32_MIN,
                     std::numeric_limits<uint32_t>::max(), v))
    field = static_cast<uint32_t>(v);
}

void ReadLevelValues(TaggedList& list, ComponentCalibration& cal) {
  for (int i = 0; i < kCalibrationLevels; ++i) {
    CalibrationLevel& l = cal.levels[static_cast<size_t>(i)];
    ReadPair(list, Numbered("CALIB LEVEL ", i + 1), l.amount, l.response);
    ReadPair(list, Numbered("CALIB PREVIOUS LEVEL ", i + 1), l.previous1, l.previous2);
    ReadWeight(list, Numbered("CALIB WEIGHT ", i + 1), cal.level_weight[static_cast<size_t>(i)]);
  }
}

void ReadQcValues(TaggedList& list, ComponentCalibration& cal) {
  for (int t = 0; t < kQcSampleTypes; ++t)
    for (int l = 0; l < kQcLevels; ++l) {
      ReadReal(list, QcLevelKey("QC LEVEL ", l, t), cal.qc_expected[l][t]);
      ReadInt(list, QcLevelKey("QC POINTS USED LEVEL ", l, t), cal.qc_points_used[l][t]);
    }
  for (int l = 0; l < kQcLevels; ++l)
    for (int w = 0; w < kQcViews; ++w)
      for (int t = 0; t < kQcSampleTypes; ++t) {
        QcLimitOverride& o = cal.qc_limit_override[l][w][t];
        ReadReal(list, QcLimitKey("LCL", l, w, t), o.lower);
        ReadReal(list, QcLimitKey("UCL", l, w, t), o.upper);
      }
  ReadReal(list, "QC MIN DET LEVEL", cal.qc_mdl[0]);
  ReadReal(list, "QC MIN QNT LEVEL", cal.qc_mdl[1]);
  ReadReal(list, "QC PRC QNT LIMIT", cal.qc_mdl[2]);
}

// A field is overwritten only by a value that parses, so the block must be cleared beforehand;
// otherwise levels of the earlier calibration would show through wherever the file lacks a key.
void ApplyValues(TaggedList& list, ComponentCalibration& cal) {
  ReadInt(list, "RECALIB METHOD", cal.fit_method);
  ReadInt(list, "CALIB HISTORY LEVEL", cal.history_use);
  ReadInt(list, "CALIB DESCENDING", cal.descending);
  ReadTimestamp(list, cal.calib_time);
  ReadInt(list, "CALIB LOGLOG", cal.loglog);
  ReadLevelValues(list, cal);
  ReadQcValues(list, cal);
}

// ---------------------------------------------------------------- Reading the body

bool EndsBody(std::string_view line) {
  // The empty test has to come first because the others look at the first byte. The cast matters
  // where char is signed: a byte above 0x7F would be negative, fall below 0x20 and end the body
  // early. A '<' is how a tag line begins, so a tagged block that follows is not swallowed.
  return line.empty() || static_cast<unsigned char>(line[0]) < 0x20 || line[0] == '<';
}

// Text after the second number is ignored. A line that fails halfway can leave the new x in
// `point`, so the result counts only when true is returned.
bool ParsePointLine(std::string_view line, CurvePoint& point) {
  size_t pos = 0;
  return ScanLiteral(line, pos, kPointPrefix) && ScanReal(line, pos, point.x) &&
         ScanLiteral(line, pos, ",") && ScanReal(line, pos, point.y);
}

// Adds the line's point or QC entry; other lines are skipped. Throws
// std::bad_alloc like any allocation.
void ReadBodyLine(std::string_view line, ComponentCalibration& cal) {
  // Entries are appended in file order, which both lists depend on: the curve joins its points in
  // that order, and the history stands newest first.
  CurvePoint point;
  QcEntry entry;
  if (ParsePointLine(line, point))
    cal.curve.push_back(point);
  else if (ParseQcLine(line, entry))
    cal.qc_history.push_back(std::move(entry));
}

// Reads body lines up to the line that ends the body, which is left unread.
void ReadBody(InputFile& file, ComponentCalibration& cal, Host& host) {
  std::string line;
  for (;;) {
    // The position is noted before each line because the end of the body is recognised only after
    // its line has been read; seeking back lets the owner of an enclosing file read that line
    // itself. At the end of the file there is nothing to give back.
    const int64_t line_start = file.Tell();
    if (!file.ReadLine(line, kCalibrationLineLimit)) return;
    if (EndsBody(line)) {
      file.Seek(line_start);
      return;
    }
    // Running out of memory ends the body but not the load: ReadFrom still returns true, so the
    // curve is fitted from the levels already applied.
    try {
      ReadBodyLine(line, cal);
    } catch (const std::bad_alloc&) {
      host.Warn(Message(msg::kOutOfMemory));
      return;
    }
  }
}

// An open file (a calibration inside another file) is checked for its kind
// here, so that a wrong kind leaves it open for its owner.
bool ReadHeader(const CalibrationContext& ctx, InputFile& file, const std::string& name,
                bool embedded, TaggedList& list) {
  if (!embedded)
    return ReadTaggedHeader(file, name, kCalibrationFileType, false, list, ctx.host) == kTaggedRead;
  if (ReadTaggedHeader(file, name, "", false, list, ctx.host) != kTaggedRead) return false;
  if (list.Take("TYPE") == kCalibrationFileType) return true;
  ShowFileNotice(ctx.host, Message(msg::kNotCorrectType, {std::string_view(name)}));
  return false;
}

bool ReadFrom(const CalibrationContext& ctx, ComponentEntry& component, InputFile& file,
              const std::string& name, bool embedded) {
  TaggedList list;
  // No value is applied before the header is accepted, so a file of the wrong kind leaves the
  // component with just its cleared block.
  if (!ReadHeader(ctx, file, name, embedded, list)) return false;
  ApplyValues(list, component.calibration);
  list.Clear();
  ReadBody(file, component.calibration, ctx.host);
  return true;
}

}  // namespace

std::string CalibrationFilePath(const ComponentEntry& component, const std::string& component_path,
                                const std::string& default_dir) {
  const std::string_view name = component.calibration_file;
  if (name.empty()) return {};
  // Beside a component file, any folder in the calibration name is dropped. The folder is cut from
  // the component path by length: of 20 characters with a file name of 8, the first 12 remain, the
  // separator included.
  if (component_path.empty()) return JoinPath(default_dir, name);
  const std::string file = FileNamePart(component_path);
  const std::string dir = component_path.substr(0, component_path.size() - file.size());
  return JoinPath(dir, FileNamePart(name));
}

bool ReadCalibrationFile(const CalibrationContext& ctx, ComponentEntry& component,
                         InputFile* open_file, const std::string& component_path) {
  // Clearing comes before the file is looked for, so a call that returns false has still emptied
  // the levels, curve and QC data.
  ClearCalibration(component.calibration);
  bool read = false;
  if (open_file != nullptr) {
    // The body is read as text lines, whatever mode the owner uses. The owner's mode is put back
    // after a failed read too. The component path serves here only as the name shown in messages.
    const bool text_mode = open_file->text_mode();
    open_file->set_text_mode(true);
    read = ReadFrom(ctx, component, *open_file, component_path, true);
    open_file->set_text_mode(text_mode);
  } else {
    const std::string path = CalibrationFilePath(component, component_path, ctx.default_dir);
    InputFile file;
    if (path.empty() || !file.Open(ToNativePath(path), true)) return false;
    read = ReadFrom(ctx, component, file, path, false);
  }
  // Fitted only after a successful read, with messages off and no channel given.
  if (read) FitCurve(ctx, component, false);
  return read;
}

// Writes the tag lines itself instead of through TaggedWriter: a fit method of 2 becomes "<RECALIB
// METHOD>=2".
std::string FormatCalibrationFile(const ComponentCalibration& cal) {
  std::string out = "<TYPE>=" + std::string(kCalibrationFileType) + "\n";
  for (const auto& [key, value] : CalibrationValues(cal)) out += "<" + key + ">=" + value + "\n";
  return out + CalibrationBody(cal);
}

// The type goes first, then the values, then the body. Commit is reached only when every write
// before it succeeded; each failure returns without it.
bool WriteCalibrationFile(const CalibrationContext& ctx, const ComponentEntry& component,
                          const std::string& component_path) {
  const std::string path = CalibrationFilePath(component, component_path, ctx.default_dir);
  if (path.empty()) return false;
  OutputFile file;
  if (!file.Open(ToNativePath(path), OutputFile::Mode::Replace, true)) {
    ReportWriteError(ctx.host, file.error(), path);
    return false;
  }
  TaggedWriter writer(file, path, false, ctx.host);
  if (!writer.WriteType(kCalibrationFileType)) return false;
  for (const auto& [key, value] : CalibrationValues(component.calibration))
    if (!writer.WriteValue(key, value)) return false;
  return writer.WriteBody(CalibrationBody(component.calibration)) && writer.Commit();
}

// The null file makes the read hook open the component's own calibration file. It drops the
// result, so its caller does not learn whether a calibration was found, whereas the write hook
// passes its result on.
CalibrationFileHooks MakeCalibrationFileHooks(const CalibrationContext& ctx) {
  CalibrationFileHooks hooks;
  hooks.read = [&ctx](ComponentEntry& row, const std::string& component_path) {
    ReadCalibrationFile(ctx, row, nullptr, component_path);
  };
  hooks.write = [&ctx](const ComponentEntry& row, const std::string& component_path) {
    return WriteCalibrationFile(ctx, row, component_path);
  };
  return hooks;
}

}  // namespace corv
