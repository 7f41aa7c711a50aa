// Any bytes as a chromatogram file, read in both variants into a channel and
// into a detached record.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ChromatogramFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  const std::string path = corv::fuzz::InputPath();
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
