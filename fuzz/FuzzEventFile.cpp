// Arbitrary bytes as event file lines and as a whole event file. Every row
// read must write a line that reads back as the same row, and a table read
// from a file must survive a save and a load with all its rows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "method/EventFile.h"
#include "platform/HeadlessHost.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int InputFd() {
  static const int fd = ::memfd_create("event-file", MFD_CLOEXEC);
  return fd;
}

bool StoreInput(const uint8_t* data, size_t size) {
  const int fd = InputFd();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

const std::string& OutputDir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-event-XXXXXX").string();
    return ::mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
  }();
  return dir;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A row written and read again keeps its kind, time, pump and text (texts
// with line breaks are normalised on writing, so they are left out).
void CheckLineRoundTrip(std::string_view line) {
  const auto row = corv::ParseEventLine(line);
  if (!row) return;
  const std::string written = corv::FormatEventLine(*row);
  Check(!written.empty());
  const auto again = corv::ParseEventLine(written);
  Check(again.has_value());
  Check(again->kind == row->kind && again->time == row->time && again->pump == row->pump);
  if (!HasLineBreak(row->text)) Check(again->text == row->text.str());
}

void CheckLines(std::string_view input) {
  while (!input.empty()) {
    const size_t end = input.find('\n');
    CheckLineRoundTrip(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
}

void CheckFileRoundTrip() {
  corv::HeadlessHost host;
  corv::Channel channel;
  channel.index = 0;
  channel.event_file = "/proc/self/fd/" + std::to_string(InputFd());
  if (!corv::ReadEventFile(channel, "", host) || OutputDir().empty()) return;
  const std::string saved = OutputDir() + "/saved.evt";
  Check(corv::WriteEventFile(channel, saved, host));
  corv::Channel reread;
  reread.event_file = saved;
  Check(corv::ReadEventFile(reread, "", host));
  Check(reread.events.size() == channel.events.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (StoreInput(data, size)) CheckFileRoundTrip();
  return 0;
}
