// Arbitrary bytes as a control file. Whatever loads must save, and a saved
// file must load and save again to the same bytes; the partial reader must
// take the same bytes without harm. Per-channel files are not followed: their
// readers have fuzzers of their own, and a name such as /dev/zero would never
// end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Channel.h"
#include "fuzz/FuzzSupport.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "platform/HeadlessHost.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// One process's method, as a fresh program holds it.
struct Method {
  explicit Method(corv::CredentialStore& store) {
    ctx.program_dir = "/opt/corvantile";
    ctx.credentials = &store;
  }
  corv::HeadlessHost host;
  corv::ChannelTable channels;
  corv::ControlFile method;
  corv::ControlFileContext ctx{channels, method, host};
};

constexpr corv::ControlFileLoad kWithoutChannelFiles{.report_missing = true,
                                                     .load_channel_files = false};

void CheckRoundTrip(const std::string& input) {
  corv::MemoryCredentialStore store;
  Method first(store);
  if (!corv::LoadControlFile(first.ctx, input, kWithoutChannelFiles) ||
      corv::fuzz::ScratchDir().empty())
    return;
  const std::string saved1 = corv::fuzz::ScratchDir() + "/first.con";
  const std::string saved2 = corv::fuzz::ScratchDir() + "/second.con";
  corv::fuzz::Check(corv::SaveControlFile(first.ctx, saved1));

  Method second(store);
  corv::fuzz::Check(corv::LoadControlFile(second.ctx, saved1, kWithoutChannelFiles));
  corv::fuzz::Check(corv::SaveControlFile(second.ctx, saved2));
  corv::fuzz::Check(Bytes(saved1) == Bytes(saved2));

  corv::fuzz::Check(corv::LoadIncrementalControlFile(second.ctx, input));
  corv::fuzz::Check(corv::SaveControlFile(second.ctx, saved2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (corv::fuzz::StoreInput(data, size)) CheckRoundTrip(corv::fuzz::InputPath());
  return 0;
}
