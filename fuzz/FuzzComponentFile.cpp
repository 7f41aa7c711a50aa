// Arbitrary bytes as component file lines and as a whole component file.
// A row read and written again must write the same line a second time, and a
// table read from a file must survive a save and a load with all its rows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"
#include "quant/ComponentFile.h"

namespace {

void CheckLineRoundTrip(std::string_view line) {
  corv::ComponentEntry row;
  const int fields = corv::ParseComponentLine(line, row);
  corv::fuzz::Check(fields >= 0 && fields <= corv::kComponentFields);
  const std::string written = corv::FormatComponentLine(row);
  corv::ComponentEntry again;
  corv::fuzz::Check(corv::ParseComponentLine(written, again) == corv::kComponentFields);
  corv::fuzz::Check(corv::FormatComponentLine(again) == written);
}

void CheckFileRoundTrip() {
  corv::HeadlessHost host;
  corv::Channel channel;
  channel.index = 0;
  const std::string input = corv::fuzz::InputPath();
  if (corv::ReadComponentFile(input, channel, nullptr, host) <= 0 ||
      corv::fuzz::ScratchDir().empty())
    return;
  const std::string saved = corv::fuzz::ScratchDir() + "/saved.cpt";
  corv::fuzz::Check(corv::WriteComponentFile(saved, channel, false, host));
  corv::Channel reread;
  corv::fuzz::Check(corv::ReadComponentFile(saved, reread, nullptr, host) ==
                    static_cast<int>(channel.components.size()));
  auto a = channel.components.begin();
  for (const corv::ComponentEntry& b : reread.components) {
    corv::fuzz::Check(corv::FormatComponentLine(*a) == corv::FormatComponentLine(b));
    ++a;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corv::fuzz::ForEachLine(std::string_view(reinterpret_cast<const char*>(data), size),
                          CheckLineRoundTrip);
  if (corv::fuzz::StoreInput(data, size)) CheckFileRoundTrip();
  return 0;
}
