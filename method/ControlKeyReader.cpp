/*
 * Moves the values of a control file's tagged list into the fields of the records, one key per
 * call. A value method takes its key from list_, converts the text and stores the result; the
 * integer and text forms share TakeInt and TakeText, where mode and flags decide whether the key
 * is read at all. Two kinds of result wait: active values gather in active_ for the loader, and
 * password look-ups gather in pending_, so ResolvePasswords must be called after the last key has
 * been read.
 */
#include "method/ControlKeyReader.h"

#include <limits>

#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TextEscapes.h"
#include "core/TimeBase.h"
#include "method/CredentialStore.h"

namespace corv {

using namespace control_keys;

namespace {

// A value outside 32 bits is refused, not wrapped: 2147483648 gives nothing, and the caller then
// keeps or defaults its field.
std::optional<int32_t> ToInt32(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  int64_t value = 0;
  if (!ParseLeadingInt(text, value)) return std::nullopt;
  return ToInt32(value);
}

}  // namespace

std::string ControlKeyReader::Cut(std::string_view text, size_t limit) {
  return std::string(CutToUtf16Units(text, limit));
}

// The queued look-ups hold references to their fields and to this reader, so both must still
// exist, at the same address, when they run. Clearing the queue makes a second call do nothing.
void ControlKeyReader::ResolvePasswords() {
  for (const std::function<void()>& look_up : pending_) look_up();
  pending_.clear();
}

// A skipped key is not even taken from the list. The login rule holds in both modes.
bool ControlKeyReader::Skipped(unsigned flags) const {
  if (incremental() && (flags & kNotIncremental)) return true;
  return env_.user_logged_in && (flags & kNotWhileLoggedIn);
}

std::optional<int32_t> ControlKeyReader::TakeInt(std::string_view key, unsigned flags) {
  if (Skipped(flags)) return std::nullopt;
  return ParseInt32(list_.Take(key));
}

std::optional<std::string> ControlKeyReader::TakeText(std::string_view key, size_t limit,
                                                      unsigned flags) {
  if (Skipped(flags)) return std::nullopt;
  std::string value = list_.Take(key);
  // Returning nothing keeps the field. Only Whole mode without kKeepWhenEmpty lets an empty value
  // go on to overwrite it.
  if (value.empty() && (incremental() || (flags & kKeepWhenEmpty))) return std::nullopt;
  if (flags & kProgramPath) value = ExpandProgramPath(value, env_.program_dir);
  if (flags & kLineBreaks) value = DecodeLineBreaks(value);
  // The cut comes last so that the limit applies to the text as stored, after expansion and
  // decoding may have changed its length.
  return Cut(value, limit);
}

void ControlKeyReader::Int(std::string_view key, int32_t& field, unsigned flags) {
  if (auto value = TakeInt(key, flags)) field = *value;
}

void ControlKeyReader::Ranged(std::string_view key, int32_t& field, Range range, unsigned flags) {
  const auto value = TakeInt(key, flags);
  if (!value) return;
  // With a range of 0 to 10 and a fallback of 5, 10 is kept and 11 becomes 5.
  field = (*value >= range.min && *value <= range.max) ? *value : range.fallback;
}

void ControlKeyReader::ChannelNumber(std::string_view key, int32_t& field, unsigned flags) {
  const auto value = TakeInt(key, flags);
  if (!value) return;
  // The file counts channels from 1 and the field from 0: 3 is stored as 2, and a number out of
  // range selects the first channel, 0.
  field = (*value >= 1 && *value <= kChannelCount) ? *value - 1 : 0;
}

void ControlKeyReader::Real(std::string_view key, double& field, unsigned flags) {
  if (Skipped(flags)) return;
  double value = 0;
  if (ParseLeadingReal(list_.Take(key), value)) field = value;
}

void ControlKeyReader::Whole(std::string_view key, double& field, unsigned flags) {
  if (auto value = TakeInt(key, flags)) field = *value;
}

void ControlKeyReader::FileNameList(std::string_view key, std::string& field, unsigned flags) {
  if (Skipped(flags)) return;
  std::string value = list_.Take(key);
  if (value.empty() && incremental()) return;
  field = std::move(value);  // the tagged list has cut it to its value limit
}

void ControlKeyReader::Rate(std::string_view key, Channel& channel) {
  if (Skipped(kNotIncremental)) return;
  const auto rate = ParseRateValue(list_.Take(key));
  // A rate that is missing, unreadable or too large for 32 bits counts as 1. The rate in Hz is
  // then derived from the index, so the two fields agree.
  const auto rate32 = rate ? ToInt32(*rate) : std::nullopt;
  channel.rate_index = RateIndex(rate32.value_or(1));
  channel.rate_hz = RateOfIndex(channel.rate_index);
}

void ControlKeyReader::Port(std::string_view key, Channel& channel) {
  const auto value = TakeText(key, decltype(channel.port_name)::kCapacity, kNotIncremental);
  if (!value) return;
  channel.port_name = *value;
  channel.port_number = ParseInt32(channel.port_name).value_or(0);
}

void ControlKeyReader::ProgramFile(std::string_view key, Channel& channel) {
  const auto value = TakeText(key, 265, kProgramPath);
  if (!value) return;
  channel.temp_file = *value;
  // Naming a program is what makes the channel follow it.
  channel.program_in_use = 1;
}

void ControlKeyReader::Active(std::string_view key, Channel& /*channel*/, int ch) {
  // The value is only noted, not applied to the channel. The index is unchecked, so ch must lie in
  // 0..kChannelCount-1.
  active_[static_cast<size_t>(ch)] = TakeInt(key, kNotIncremental).value_or(0);
}

void ControlKeyReader::Color(std::string_view key, Rgb& field) {
  if (auto color = ParseRgb(list_.Take(key))) field = *color;
}

void ControlKeyReader::Font(std::string_view key, LogicalFont& field) {
  if (auto font = ParseFontValue(list_.Take(key))) field = *font;
}

void ControlKeyReader::Fields(std::string_view key, FieldList& field) {
  if (auto fields = ParseFieldList(list_.Take(key))) field = std::move(*fields);
}

}  // namespace corv
