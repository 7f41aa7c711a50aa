// Any bytes as a chromatogram file, read in both variants into a channel and
// into a detached record.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"

namespace {

std::string ScratchFile() {
  static std::string path = [] {
    char tmpl[] = "/tmp/corv-fuzz-chrom-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    if (fd >= 0) ::close(fd);
    return std::string(tmpl);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchFile();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  corv::SetSampleAllocationLimit(1 << 20);
  corv::ChannelTable channels;
  corv::HeadlessHost host;
  corv::ChromatogramContext ctx{channels, host, {}, {}};
  ctx.options.load_calibration_with_data = true;
  for (bool ascii : {false, true}) {
    ctx.options.ascii = ascii;
    corv::ReadChromatogram(ctx, 0, path);
    corv::Channel record;
    corv::InitializeChannel(record, -1);
    corv::ReadChromatogram(ctx, -1, path, &record);
  }
  return 0;
}
