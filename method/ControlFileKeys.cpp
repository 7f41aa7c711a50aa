#include "method/ControlFileKeys.h"

namespace corv::control_keys {

namespace {
constexpr size_t kChannelDigit = 8;  // "CHANNEL x": the ninth character
constexpr size_t kRelayLetter = 16;  // "CHANNEL x EVENT x": the seventeenth
constexpr size_t kFieldDigits = 22;  // "CHANNEL x PRINT FIELD xx": the 23rd and 24th
}  // namespace

std::string ChannelKey(std::string_view pattern, int channel) {
  std::string key(pattern);
  if (key.size() > kChannelDigit) key[kChannelDigit] = static_cast<char>('1' + channel);
  return key;
}

std::string RelayDescriptionKey(int channel, int relay) {
  std::string key = ChannelKey("CHANNEL x EVENT x DESCRIPTION", channel);
  key[kRelayLetter] = static_cast<char>('A' + relay);
  return key;
}

std::string PrintFieldKey(std::string_view pattern, int channel, int field) {
  std::string key = ChannelKey(pattern, channel);
  if (key.size() > kFieldDigits + 1) {
    key[kFieldDigits] = static_cast<char>('0' + field / 10 % 10);
    key[kFieldDigits + 1] = static_cast<char>('0' + field % 10);
  }
  return key;
}

std::string NumberedKey(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

}  // namespace corv::control_keys
