// Arbitrary bytes as an autosampler script (an event file's text): the wire
// form is always one line without blanks or tabs, ended by CR LF once, and
// never longer than the script with its line end. (Two slashes may still
// meet where one line ending in "/" joins the next starting with one.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/AutosamplerLink.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const std::string wire = corv::AutosamplerWireForm(script);
  using corv::fuzz::Check;
  Check(wire.size() >= 2 && wire.size() <= script.size() + 2);
  const std::string_view commands(wire.data(), wire.size() - 2);
  Check(wire.substr(wire.size() - 2) == "\r\n");
  // Line breaks are CR LF pairs in a script; a lone CR or LF is sent as it is.
  bool only_pairs = true;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\r' && (i + 1 == script.size() || script[i + 1] != '\n')) only_pairs = false;
    if (script[i] == '\n' && (i == 0 || script[i - 1] != '\r')) only_pairs = false;
  }
  if (only_pairs) Check(commands.find_first_of("\r\n") == std::string_view::npos);
  Check(commands.find_first_of(" \t") == std::string_view::npos);
  return 0;
}
