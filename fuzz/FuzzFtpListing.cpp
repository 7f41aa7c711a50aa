// Arbitrary bytes as a server's machine listing and as a plain listing. Entries never outnumber
// the lines, no name carries a line break, and a name the receiver would
// use as a local path component is one component.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "delivery/FtpNames.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  auto entries = corv::ParseMachineListing(text);
  const auto plain = corv::ParseUnixListing(text);
  entries.insert(entries.end(), plain.begin(), plain.end());
  const auto dos = corv::ParseDosListing(text);
  entries.insert(entries.end(), dos.begin(), dos.end());
  int unread = 0;
  const auto either = corv::ParsePlainListing(text, unread);
  corv::fuzz::Check(either.size() + static_cast<size_t>(unread) <= lines);
  entries.insert(entries.end(), either.begin(), either.end());
  corv::fuzz::Check(entries.size() <= 4 * lines);
  for (const corv::FtpEntry& e : entries) {
    corv::fuzz::Check(e.name.find('\n') == std::string_view::npos);
    corv::fuzz::Check(e.modified >= -1 && e.size >= -1);
    if (corv::IsSafeSiteName(e.name)) {
      corv::fuzz::Check(e.name.find_first_of("/\\:\r") == std::string_view::npos);
      corv::fuzz::Check(e.name != "." && e.name != "..");
    }
  }
  return 0;
}
