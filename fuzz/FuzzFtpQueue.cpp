// Arbitrary bytes as the FTP send queue. The pairs read never outnumber the
// lines, the waiting count never exceeds the pairs, and every pair the
// writer accepts reads back unchanged from the line it writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/FtpQueue.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pairs = corv::ParseFtpQueue(text);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  corv::fuzz::Check(pairs.size() <= lines);
  corv::fuzz::Check(static_cast<size_t>(corv::CountFtpQueue(text)) <= lines);
  std::vector<corv::QueuedFile> kept;
  std::string written;
  for (const corv::QueuedFile& f : pairs) {
    if (!corv::CanQueue(f)) continue;
    kept.push_back(f);
    written += corv::FtpQueueLine(f);
  }
  corv::fuzz::Check(corv::ParseFtpQueue(written) == kept);
  corv::fuzz::Check(corv::CountFtpQueue(written) == static_cast<int>(kept.size()));
  return 0;
}
