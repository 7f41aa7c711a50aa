#pragma once
// Reads the keys of a control file from its tagged list into the records,
// as the key lists of ControlFileKeys.h visit them. Each value form follows
// the file's rules: a number that does not parse leaves its field as it
// was; a text that is missing is emptied unless the key keeps its value; a
// colour needs all three numbers; a font that is present but not a font
// becomes the default font; numbers that name a channel, group or relay are
// range-checked.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Channel.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "method/ControlFileKeys.h"
#include "method/ControlValues.h"
#include "method/CredentialStore.h"

namespace corv {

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
  // carry one); an empty one takes the password filed under the key and the
  // account `credential_key()` names, when there is one. The account may
  // depend on keys read later (the e-mail port): that look-up waits for
  // ResolvePasswords.
  template <size_t N, typename KeyOf>
  void Password(std::string_view key, FixedText<N>& field, KeyOf credential_key, size_t limit,
                unsigned flags) {
    if (Skipped(flags)) return;
    std::string value = list_.Take(key);
    if (value.empty() && !incremental() && env_.credentials != nullptr) {
      pending_.push_back([this, &field, key = std::string(key), credential_key, limit, flags] {
        std::optional<std::string> stored = env_.credentials->FindAccount(key, credential_key());
        if (stored && !stored->empty())
          field = Cut(*stored, limit);
        else if ((flags & control_keys::kKeepWhenEmpty) == 0)
          field.clear();
      });
      return;
    }
    if (value.empty() && (incremental() || (flags & control_keys::kKeepWhenEmpty))) return;
    field = Cut(value, limit);
  }

  // The password look-ups that waited for the whole file.
  void ResolvePasswords();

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
  static std::string Cut(std::string_view text, size_t limit);

  TaggedList& list_;
  Environment env_;
  std::array<int32_t, kChannelCount> active_{};
  std::vector<std::function<void()>> pending_;
};

}  // namespace corv
