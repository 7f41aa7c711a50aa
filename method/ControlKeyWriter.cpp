/*
 * Turns each field into text and passes it with its key to the sink, one call per key, in the
 * order the methods are called. Texts go through PutText, which shortens, cuts and escapes them.
 * Passwords go through PutPassword, which keeps the real ones in credentials_, so that list is
 * complete only after the last key has been visited.
 */
#include "method/ControlKeyWriter.h"

#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/TextEscapes.h"

namespace corv {

using namespace control_keys;

namespace {

std::string IntText(int64_t value) {
  std::string out;
  AppendInt(out, value);
  return out;
}

// A real held for a "%d" key: cut toward zero and kept within 32 bits.
int64_t WholeValue(double value) {
  // NaN fails both comparisons below and has no integer form, so it is settled first, as 0.
  if (std::isnan(value)) return 0;
  const double cut = std::trunc(value);
  // The bounds are tested while the value is still a double, since casting one that does not fit
  // is undefined. 3e9 gives 2147483647, and -2.9 gives -2.
  if (cut >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (cut <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int64_t>(cut);
}

}  // namespace

void ControlKeyWriter::Int(std::string_view key, const int32_t& field, unsigned /*flags*/) {
  sink_(key, IntText(field));
}

// The range serves reading only; the number is written as held, even outside it.
void ControlKeyWriter::Ranged(std::string_view key, const int32_t& field, Range /*range*/,
                              unsigned /*flags*/) {
  sink_(key, IntText(field));
}

void ControlKeyWriter::ChannelNumber(std::string_view key, const int32_t& field,
                                     unsigned /*flags*/) {
  // Undoes the reader's shift to a zero-based index: 2 is written as 3. Widening first keeps the
  // addition from overflowing at the largest int32_t.
  sink_(key, IntText(int64_t{field} + 1));
}

void ControlKeyWriter::Real(std::string_view key, const double& field, unsigned /*flags*/) {
  sink_(key, FormatFixed(field, 6));
}

void ControlKeyWriter::Whole(std::string_view key, const double& field, unsigned /*flags*/) {
  sink_(key, IntText(WholeValue(field)));
}

void ControlKeyWriter::PutText(std::string_view key, std::string_view text, size_t limit,
                               unsigned flags) {
  std::string value(text);
  // Shortened before the cut, so the limit counts the short form and fewer long paths lose their
  // end.
  if (flags & (kProgramPath | kShortenOnWrite)) value = ShortenProgramPath(value, env_.program_dir);
  value = std::string(CutToUtf16Units(value, limit));
  // Encoded after the cut, so no escape is split in half; the written value may therefore exceed
  // the limit.
  if (flags & kLineBreaks) value = EncodeLineBreaks(value);
  sink_(key, value);
}

void ControlKeyWriter::PutPassword(std::string_view key, std::string_view password,
                                   std::string_view server) {
  // The password is collected whole, without the field's limit. The sink gets the key even when
  // there is no password.
  if (!password.empty()) {
    credentials_.push_back({std::string(key), std::string(server), std::string(password)});
  }
  sink_(key, env_.mask_passwords ? MaskedPassword(password) : std::string());
}

void ControlKeyWriter::FileNameList(std::string_view key, const std::string& field,
                                    unsigned /*flags*/) {
  sink_(key, field);
}

void ControlKeyWriter::Rate(std::string_view key, const Channel& /*channel*/) {
  // The channel's own rate is ignored in favour of the one in the environment.
  sink_(key, IntText(env_.rate_hz) + "Hz");
}

void ControlKeyWriter::Port(std::string_view key, const Channel& channel) {
  PutText(key, channel.port_name.str(), 10, kPlain);
}

void ControlKeyWriter::ProgramFile(std::string_view key, const Channel& channel) {
  PutText(key, channel.temp_file.str(), 265, kProgramPath);
}

void ControlKeyWriter::Active(std::string_view key, const Channel& channel, int /*ch*/) {
  sink_(key, IntText(channel.active));
}

void ControlKeyWriter::Color(std::string_view key, const Rgb& field) {
  sink_(key, FormatRgb(field));
}

void ControlKeyWriter::Font(std::string_view key, const LogicalFont& field) {
  sink_(key, FormatFont(field));
}

void ControlKeyWriter::Fields(std::string_view key, const FieldList& field) {
  sink_(key, FormatFieldList(field));
}

}  // namespace corv
