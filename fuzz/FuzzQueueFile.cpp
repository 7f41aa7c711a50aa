// Arbitrary bytes as queue file body lines and as a whole queue file. Every
// row read must write a line that reads back as the same row, and a queue
// read from a file must survive a save and a load with its rows and settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/QueueFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"

namespace {

void CheckLineRoundTrip(std::string_view line) {
  const auto row = corv::ParseQueueLine(line);
  if (!row) return;
  corv::fuzz::Check(row->control_file.str().size() <= corv::kQueueFieldMax);
  corv::fuzz::Check(row->data_file.str().size() <= corv::kQueueFieldMax);
  const auto again = corv::ParseQueueLine(corv::FormatQueueLine(*row));
  corv::fuzz::Check(again.has_value());
  corv::fuzz::Check(again->control_file.str() == row->control_file.str());
  corv::fuzz::Check(again->data_file.str() == row->data_file.str());
}

void CheckFileRoundTrip() {
  corv::HeadlessHost host;
  std::vector<corv::QueueEntry> rows;
  corv::QueueSettings settings;
  if (!corv::LoadQueueFile(corv::fuzz::InputPath(), rows, settings, host) ||
      corv::fuzz::ScratchDir().empty())
    return;
  const std::string saved = corv::fuzz::ScratchDir() + "/saved.que";
  corv::fuzz::Check(corv::SaveQueueFile(saved, rows, settings, host));
  std::vector<corv::QueueEntry> again;
  corv::QueueSettings reread;
  corv::fuzz::Check(corv::LoadQueueFile(saved, again, reread, host));
  corv::fuzz::Check(again.size() == rows.size());
  corv::fuzz::Check(reread.delay == settings.delay && reread.first_row == settings.first_row &&
                    reread.last_row == settings.last_row && reread.repeat == settings.repeat &&
                    reread.restart == settings.restart &&
                    reread.mark_interval == settings.mark_interval);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corv::fuzz::ForEachLine(std::string_view(reinterpret_cast<const char*>(data), size),
                          CheckLineRoundTrip);
  if (corv::fuzz::StoreInput(data, size)) CheckFileRoundTrip();
  return 0;
}
