// Arbitrary bytes as event file lines and as a whole event file. Every row
// read must write a line that reads back as the same row, and a table read
// from a file must survive a save and a load with all its rows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "fuzz/FuzzSupport.h"
#include "method/EventFile.h"
#include "platform/HeadlessHost.h"

namespace {

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A row written and read again keeps its kind, time, pump and text (texts
// with line breaks are normalised on writing, so they are left out).
void CheckLineRoundTrip(std::string_view line) {
  const auto row = corv::ParseEventLine(line);
  if (!row) return;
  const std::string written = corv::FormatEventLine(*row);
  corv::fuzz::Check(!written.empty());
  const auto again = corv::ParseEventLine(written);
  corv::fuzz::Check(again.has_value());
  corv::fuzz::Check(again->kind == row->kind && again->time == row->time &&
                    again->pump == row->pump);
  if (!HasLineBreak(row->text)) corv::fuzz::Check(again->text == row->text.str());
}

void CheckFileRoundTrip() {
  corv::HeadlessHost host;
  corv::Channel channel;
  channel.index = 0;
  channel.event_file = corv::fuzz::InputPath();
  if (!corv::ReadEventFile(channel, "", host) || corv::fuzz::ScratchDir().empty()) return;
  const std::string saved = corv::fuzz::ScratchDir() + "/saved.evt";
  corv::fuzz::Check(corv::WriteEventFile(channel, saved, host));
  corv::Channel reread;
  reread.event_file = saved;
  corv::fuzz::Check(corv::ReadEventFile(reread, "", host));
  corv::fuzz::Check(reread.events.size() == channel.events.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corv::fuzz::ForEachLine(std::string_view(reinterpret_cast<const char*>(data), size),
                          CheckLineRoundTrip);
  if (corv::fuzz::StoreInput(data, size)) CheckFileRoundTrip();
  return 0;
}
