// Arbitrary bytes as the request stream of the remote control FIFO, arriving
// in pieces whose sizes the first byte chooses, each read some time after
// the one before (the first byte chooses that too, so partial frames also
// time out). The reader never holds more
// than one frame, every frame it gives has a payload of at most 1052 bytes
// and re-encodes to the bytes it was read from, and load paths decode
// without reading past the payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "automation/PipeProtocol.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  const int64_t step_ms = (data[0] >> 6) * 400;
  int64_t now_ms = 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  corv::PipeFrameReader reader;
  std::vector<uint8_t> pending;  // the bytes of the frame being read
  while (!rest.empty()) {
    const std::span<const uint8_t> chunk = rest.first(std::min(piece, rest.size()));
    now_ms += step_ms;
    if (reader.DropStale(now_ms)) {
      corv::fuzz::Check(!pending.empty() && !reader.partial());
      pending.clear();
    }
    const size_t taken = reader.Feed(chunk, now_ms);
    corv::fuzz::Check(taken <= chunk.size());
    pending.insert(pending.end(), chunk.begin(),
                   chunk.begin() + static_cast<std::ptrdiff_t>(taken));
    rest = rest.subspan(taken);
    if (reader.refused()) {
      pending.clear();
      continue;
    }
    if (auto frame = reader.Take()) {
      corv::fuzz::Check(frame->payload.size() <= corv::kPipePayloadMax);
      corv::fuzz::Check(corv::EncodePipeFrame(frame->code, frame->payload) == pending);
      (void)corv::PipePathOf(frame->payload);
      pending.clear();
    }
    corv::fuzz::Check(pending.size() <= corv::kPipeHeaderSize + corv::kPipePayloadMax);
    if (taken == 0) break;
  }
  return 0;
}
