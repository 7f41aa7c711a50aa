/*
 * Builds QC history entries from a channel's results and converts entries to and from their text
 * line. PostQc takes the numbers from each component's first valued record, puts the entry at the
 * front of the history and then has the calibration file written. FormatQcLine and ParseQcLine
 * mirror each other: the one adds 1 to level and order, the other takes it off, and a time beyond
 * the signed range survives the trip as its low 32 bits.
 */
#include "quant/QcTracking.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/Host.h"
#include "quant/CalibrationFile.h"
#include "quant/CalibrationRecalibrate.h"

namespace corv {

namespace {

// A comment such as 5" column is written as 5' column, since a double quote would end the text on
// reading. Without a line break find_first_of gives npos and substr keeps the whole text.
std::string QuotedText(std::string_view text) {
  std::string out(text.substr(0, text.find_first_of("\r\n")));
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

int32_t ToInt32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// A count kept one higher in the file; the lowest value stays put rather
// than wrap.
int32_t FromFileCount(int64_t v) {
  const int32_t n = ToInt32(v);
  return n == std::numeric_limits<int32_t>::min() ? n : n - 1;
}

// The seven numbers after "QC=", each after a comma but the first. An
// integer beyond 32 bits is no number and the line no QC line.
bool ScanQcNumbers(std::string_view line, size_t& pos, QcEntry& e) {
  int32_t level = 0, type = 0, order = 0;
  int64_t time = 0;
  const bool ok =
      ScanReal(line, pos, e.area) && ScanLiteral(line, pos, ",") && ScanReal(line, pos, e.amount) &&
      ScanLiteral(line, pos, ",") && ScanInt32(line, pos, level) && ScanLiteral(line, pos, ",") &&
      ScanInt32(line, pos, type) && ScanLiteral(line, pos, ",") && ScanInt32(line, pos, order) &&
      ScanLiteral(line, pos, ",") &&
      ScanIntInRange(line, pos, INT32_MIN, std::numeric_limits<uint32_t>::max(), time) &&
      ScanLiteral(line, pos, ",") && ScanReal(line, pos, e.retention);
  if (!ok) return false;
  e.level = FromFileCount(level);
  e.type = type;
  e.order = FromFileCount(order);
  e.time = static_cast<uint32_t>(time);  // the file keeps the low 32 bits
  return true;
}

// `,"text"` at `pos`: the text up to the closing quote; a CR or LF, or the
// end of the line, ends the text and the line.
bool ScanQuoted(std::string_view line, size_t& pos, std::string& text) {
  if (!ScanLiteral(line, pos, ",\"")) return false;
  // Without a closing quote or line break the search gives npos, which min turns into the line's
  // length.
  const size_t end = std::min(line.find_first_of("\"\r\n", pos), line.size());
  text = SanitizeUtf8(line.substr(pos, end - pos));
  // After a closing quote, reading goes on behind it. Otherwise pos moves to the end, so that a
  // following ScanQuoted finds nothing and fails.
  pos = end < line.size() && line[end] == '"' ? end + 1 : line.size();
  return true;
}

QcEntry ResultEntry(const CalibrationContext& ctx, const Channel& channel,
                    const ComponentEntry& component) {
  QcEntry e;
  if (const PeakRecord* r = FirstValuedRecord(channel, component)) {
    e.area = r->quant_area;
    // A negative amount means no result and is stored as 0.
    e.amount = r->amount < 0 ? 0 : r->amount;
    e.retention = static_cast<double>(IndexToMilliMinutes(r->apex, ctx.quant.TimingRate(channel)));
  }
  return e;
}

}  // namespace

std::string FormatQcLine(const QcEntry& e) {
  std::string out(kQcLinePrefix);
  AppendFixed(out, e.area);
  out += ',';
  AppendFixed(out, e.amount);
  out += ',';
  // Widened to 64 bits before adding, so that the highest 32-bit level does not overflow; order is
  // treated the same way.
  AppendInt(out, int64_t{e.level} + 1);
  out += ',';
  AppendInt(out, e.type);
  out += ',';
  AppendInt(out, int64_t{e.order} + 1);
  out += ',';
  AppendInt(out, static_cast<int32_t>(static_cast<uint32_t>(e.time)));
  out += ',';
  AppendFixed(out, e.retention);
  out += ",\"" + QuotedText(e.comment) + "\",\"" + QuotedText(e.batch) + "\"\r\n";
  return out;
}

bool ParseQcLine(std::string_view line, QcEntry& entry) {
  line = TrimLineEnd(line);
  size_t pos = 0;
  if (!ScanLiteral(line, pos, kQcLinePrefix)) return false;
  // Filled apart from the caller's entry, which stays unchanged when the prefix or a number fails
  // to scan.
  QcEntry e;
  if (!ScanQcNumbers(line, pos, e)) return false;
  std::string text;
  // The texts are optional, but the batch is looked for just after a comment was read, since its
  // position depends on it.
  if (ScanQuoted(line, pos, text)) {
    e.comment = text;
    if (ScanQuoted(line, pos, text)) e.batch = text;
  }
  entry = std::move(e);
  return true;
}

int PostQc(const CalibrationContext& ctx, Channel& channel, int level, int order, int type,
           std::string_view comment) {
  int posted = 0;
  for (ComponentEntry& component : channel.components) {
    QcEntry e = ResultEntry(ctx, channel, component);
    e.level = level;
    e.type = type;
    e.order = order;
    e.time = ctx.Now();
    e.comment = comment;
    e.batch = channel.qc_batch.str();
    // On failure the loop ends before counting this component; entries already posted to earlier
    // components stay, as do their files.
    try {
      component.calibration.qc_history.push_front(std::move(e));
    } catch (const std::bad_alloc&) {
      ctx.host.Warn(Message(msg::kOutOfMemory));
      break;
    }
    ++posted;
    // Comes after push_front, so that the history being saved already holds the new entry.
    if (!component.calibration_file.empty()) WriteCalibrationFile(ctx, component, "");
  }
  return posted;
}

}  // namespace corv
