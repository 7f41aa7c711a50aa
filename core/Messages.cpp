#include "core/Messages.h"

#include <cstdio>
#include <map>
#include <vector>

namespace corv {

namespace {

const std::map<int, std::string_view>& BuiltInTexts() {
  static const std::map<int, std::string_view> texts = {
      {6, "Out of memory"},
      {8, "File %s not found"},
      {9, "Run in progress on this channel"},
      {13, "%s already exists - overwrite?"},
      {14, "File %s not correct type"},
      {100, "Load chromatogram file"},
      {101, "Save chromatogram file"},
      {103, "Can't read data in file %s"},
      {135, "Load event file"},
      {136, "Save event file"},
      {137, "Can't find event file %s"},
      {138, "Event file %s invalid"},
      {179, "Completed"},
      {193, "Header"},
      {194, "Report"},
      {199, "No channels assigned to group"},
      {200, "No active channels in group"},
      {201, "Group is already running"},
      {9001, "Not enough memory for channel %d"},
      {9002, "No <SIZE>= entry in file \"%s\""},
      {141, "ZERO"},
      {142, "REVERSE"},
      {143, "PEAK SENSITIVITY"},
      {144, "BASE SENSITIVITY"},
      {145, "INTEG AUTO"},
      {146, "INTEG NONE"},
      {147, "INTEG DROP"},
      {148, "INTEG BASED"},
      {149, "INTEG LEAD SKIM"},
      {150, "INTEG TRAIL SKIM"},
      {151, "INTEG LEAD HORIZ"},
      {152, "INTEG TRAIL HORIZ"},
      {153, "INTEG BASED IMMEDIATE"},
      {154, "INTEG INHIBIT"},
      {155, "DOS COMMAND"},
      {229, "INTEG RUBBER BAND"},
      {278, "SOUND"},
      {334, "ABSORBANCE ON"},
      {335, "ABSORBANCE OFF"},
      {337, "INTEG ZERO"},
      {338, "DATA ZERO"},
      {339, "DATA NORMAL"},
      {351, "INTEG RUBBER BAND STOP"},
      {363, "PUMP START"},
      {364, "PUMP STOP"},
      {377, "AUTOSAMPLER CONTROL"},
      {380, "A ON"},
      {381, "B ON"},
      {382, "C ON"},
      {383, "D ON"},
      {384, "E ON"},
      {385, "F ON"},
      {386, "G ON"},
      {387, "H ON"},
      {388, "A OFF"},
      {389, "B OFF"},
      {390, "C OFF"},
      {391, "D OFF"},
      {392, "E OFF"},
      {393, "F OFF"},
      {394, "G OFF"},
      {395, "H OFF"},
      {9003, "ZERO 100"},
      {9004, "%s not found"},
      {9005, "Acquisition system is not functioning"},
      {9006, "Cannot clear group during run"},
      {9007, "Can't read components in %s"},
      {9008, "Email failed: %s"},
      {9009, "Channel %d has no run length"},
      {9010, "File %s is too large"},
      {9020, "%s is not a driver library: %s"},
      {189, "Not enough data points"},
      {190, "Y=<multi-line>"},
  };
  return texts;
}

std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}

bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// Formats one numeric conversion with snprintf; the spec has been checked
// to hold only flags, width, precision and one conversion letter.
template <typename T>
std::string FormatOne(const std::string& spec, T value) {
  const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

std::string LookupString(int number) {
  const auto& overrides = Overrides();
  if (auto it = overrides.find(number); it != overrides.end()) return it->second;
  const auto& texts = BuiltInTexts();
  if (auto it = texts.find(number); it != texts.end()) return std::string(it->second);
  return "Message " + std::to_string(number);
}

void SetStringOverride(int number, std::string text) {
  Overrides()[number] = std::move(text);
}
void ClearStringOverrides() {
  Overrides().clear();
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 32);
  auto arg = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse %[flags][width][.precision][l|ll|h]conv with bounded widths.
    size_t j = i + 1;
    while (j < format.size() && IsFlag(format[j])) ++j;
    size_t digits = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) ++j, ++digits;
    if (j < format.size() && format[j] == '.') {
      ++j;
      digits = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) ++j, ++digits;
    }
    size_t length_start = j;
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h') && j - length_start < 2) ++j;
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char conv = format[j];
    std::string spec(format.substr(i, length_start - i));
    const std::string_view whole = format.substr(i, j + 1 - i);
    std::string piece;
    bool done = false;
    if (arg != args.end()) {
      if (conv == 's') {
        if (auto* s = std::get_if<std::string_view>(&*arg)) {
          piece = FormatOne(spec + "s", std::string(*s).c_str());
          done = true;
        }
      } else if (conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X') {
        if (auto* v = std::get_if<int64_t>(&*arg)) {
          piece = FormatOne(spec + "ll" + conv, static_cast<long long>(*v));
          done = true;
        }
      } else if (conv == 'f' || conv == 'g' || conv == 'e' || conv == 'G' || conv == 'E') {
        if (auto* v = std::get_if<double>(&*arg)) {
          piece = FormatOne(spec + conv, *v);
          done = true;
        } else if (auto* n = std::get_if<int64_t>(&*arg)) {
          piece = FormatOne(spec + conv, static_cast<double>(*n));
          done = true;
        }
      }
    }
    if (done) {
      out += piece;
      ++arg;
    } else {
      out.append(whole);
    }
    i = j + 1;
  }
  return out;
}

std::string Message(int number, std::initializer_list<FormatArg> args) {
  return FormatText(LookupString(number), args);
}

}  // namespace corv
