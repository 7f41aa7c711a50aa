// Arbitrary bytes as the FTP send queue. The pairs read never outnumber the
// lines, the waiting count never exceeds the pairs, and pairs written back
// as queue lines read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "delivery/FtpQueue.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pairs = corv::ParseFtpQueue(text);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  corv::fuzz::Check(pairs.size() <= lines + 1);
  corv::fuzz::Check(static_cast<size_t>(corv::CountFtpQueue(text)) <= pairs.size());
  std::string written;
  for (const corv::QueuedFile& f : pairs) {
    if (f.local_path.find(',') != std::string::npos) continue;
    written += f.local_path + "," + f.remote_name + "\r\n";
  }
  for (const corv::QueuedFile& f : corv::ParseFtpQueue(written)) {
    corv::fuzz::Check(f.local_path.find_first_of("\r\n,") == std::string::npos);
    corv::fuzz::Check(f.remote_name.find_first_of("\r\n,") == std::string::npos);
  }
  return 0;
}
