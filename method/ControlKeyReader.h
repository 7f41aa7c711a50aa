#pragma once
// Reads the keys of a control file from its tagged list into the records,
// as the key lists of ControlFileKeys.h visit them. Each value form follows
// the file's rules: a number that does not parse leaves its field as it
// was; a text that is missing is emptied unless the key keeps its value; a
// colour needs all three numbers; a font that is present but not a font
// becomes the default font; numbers that name a channel, group or relay are
// range-checked.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "method/ControlFileKeys.h"
#include "method/ControlValues.h"

namespace corv {

class CredentialStore;

class ControlKeyReader {
 public:
  enum class Mode {
    Whole,        // every key; missing texts are emptied
    Incremental,  // keys without kNotIncremental; empty texts are not taken
  };
  struct Environment {
    Mode mode = Mode::Whole;
    std::string_view program_dir;
    CredentialStore* credentials = nullptr;
    bool user_logged_in = false;
  };

  ControlKeyReader(TaggedList& list, const Environment& env) : list_(list), env_(env) {}

  // CHANNEL x ACTIVE as read: 0 for a missing or unreadable key. The loader
  // applies them after everything else.
  const std::array<int32_t, kChannelCount>& active() const { return active_; }

  void Int(std::string_view key, int32_t& field, unsigned flags = control_keys::kPlain);
  void Ranged(std::string_view key, int32_t& field, control_keys::Range range,
              unsigned flags = control_keys::kPlain);
  void ChannelNumber(std::string_view key, int32_t& field, unsigned flags = control_keys::kPlain);
  void Real(std::string_view key, double& field, unsigned flags = control_keys::kPlain);
  void Whole(std::string_view key, double& field, unsigned flags = control_keys::kPlain);

  template <size_t N>
  void Text(std::string_view key, FixedText<N>& field, size_t limit,
            unsigned flags = control_keys::kPlain) {
    if (auto value = TakeText(key, limit, flags)) field = *value;
  }

  // A non-empty value is the password itself (files written elsewhere may
  // carry one); an empty one takes the password filed under the key and
  // `server`, when there is one.
  template <size_t N>
  void Password(std::string_view key, FixedText<N>& field, std::string_view server, size_t limit,
                unsigned flags) {
    if (auto value = TakePassword(key, server, limit, flags)) field = *value;
  }

  void FileNameList(std::string_view key, std::string& field, unsigned flags);
  void Rate(std::string_view key, Channel& channel);
  void Port(std::string_view key, Channel& channel);
  void ProgramFile(std::string_view key, Channel& channel);
  void Active(std::string_view key, Channel& channel, int ch);
  void Color(std::string_view key, Rgb& field);
  void Font(std::string_view key, LogicalFont& field);
  void Fields(std::string_view key, FieldList& field);

 private:
  bool Skipped(unsigned flags) const;
  bool incremental() const { return env_.mode == Mode::Incremental; }
  // The number in the key's value, when it parses and fits 32 bits.
  std::optional<int32_t> TakeInt(std::string_view key, unsigned flags);
  // The text to store, or nothing to keep the current one.
  std::optional<std::string> TakeText(std::string_view key, size_t limit, unsigned flags);
  std::optional<std::string> TakePassword(std::string_view key, std::string_view server,
                                          size_t limit, unsigned flags);

  TaggedList& list_;
  Environment env_;
  std::array<int32_t, kChannelCount> active_{};
};

}  // namespace corv
