// Arbitrary bytes as a queue's progress file. What reads must hold a row and
// passes in range and a 64-character digest, and must survive a write and a
// read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "automation/QueueProgress.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!corv::fuzz::StoreInput(data, size)) return 0;
  corv::HeadlessHost host;
  const auto progress = corv::ReadQueueProgress(corv::fuzz::InputPath(), host);
  if (!progress || corv::fuzz::ScratchDir().empty()) return 0;
  corv::fuzz::Check(progress->row >= 1 && progress->passes_done >= 0);
  corv::fuzz::Check(progress->queue.size >= 0 && progress->queue.sha256.size() == 64);
  for (int row : progress->finished) corv::fuzz::Check(row >= 1);
  const std::string saved = corv::fuzz::ScratchDir() + "/saved.progress";
  corv::fuzz::Check(corv::WriteQueueProgress(saved, *progress, host));
  const auto again = corv::ReadQueueProgress(saved, host);
  corv::fuzz::Check(again.has_value());
  corv::fuzz::Check(again->queue == progress->queue && again->row == progress->row &&
                    again->passes_done == progress->passes_done &&
                    again->finished == progress->finished);
  return 0;
}
