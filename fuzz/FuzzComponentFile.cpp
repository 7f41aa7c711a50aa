// Arbitrary bytes as component file lines and as a whole component file.
// A row read and written again must write the same line a second time, and a
// table read from a file must survive a save and a load with all its rows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Channel.h"
#include "platform/HeadlessHost.h"
#include "quant/ComponentFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int InputFd() {
  static const int fd = ::memfd_create("component-file", MFD_CLOEXEC);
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
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-component-XXXXXX").string();
    return ::mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
  }();
  return dir;
}

void CheckLineRoundTrip(std::string_view line) {
  corv::ComponentEntry row;
  const int fields = corv::ParseComponentLine(line, row);
  Check(fields >= 0 && fields <= corv::kComponentFields);
  const std::string written = corv::FormatComponentLine(row);
  corv::ComponentEntry again;
  Check(corv::ParseComponentLine(written, again) == corv::kComponentFields);
  Check(corv::FormatComponentLine(again) == written);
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
  const std::string input = "/proc/self/fd/" + std::to_string(InputFd());
  if (corv::ReadComponentFile(input, channel, nullptr, host) <= 0 || OutputDir().empty()) return;
  const std::string saved = OutputDir() + "/saved.cpt";
  Check(corv::WriteComponentFile(saved, channel, false, host));
  corv::Channel reread;
  Check(corv::ReadComponentFile(saved, reread, nullptr, host) ==
        static_cast<int>(channel.components.size()));
  auto a = channel.components.begin();
  for (const corv::ComponentEntry& b : reread.components) {
    Check(corv::FormatComponentLine(*a) == corv::FormatComponentLine(b));
    ++a;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (StoreInput(data, size)) CheckFileRoundTrip();
  return 0;
}
