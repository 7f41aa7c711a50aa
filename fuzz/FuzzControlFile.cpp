// Arbitrary bytes as a control file. Whatever loads must save, and a saved
// file must load and save again to the same bytes; the partial reader must
// take the same bytes without harm. Per-channel files are not followed: their
// readers have fuzzers of their own, and a name such as /dev/zero would never
// end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Channel.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "platform/HeadlessHost.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int InputFd() {
  static const int fd = ::memfd_create("control-file", MFD_CLOEXEC);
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
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-control-XXXXXX").string();
    return ::mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
  }();
  return dir;
}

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
  if (!corv::LoadControlFile(first.ctx, input, kWithoutChannelFiles) || OutputDir().empty()) return;
  const std::string saved1 = OutputDir() + "/first.con";
  const std::string saved2 = OutputDir() + "/second.con";
  Check(corv::SaveControlFile(first.ctx, saved1));

  Method second(store);
  Check(corv::LoadControlFile(second.ctx, saved1, kWithoutChannelFiles));
  Check(corv::SaveControlFile(second.ctx, saved2));
  Check(Bytes(saved1) == Bytes(saved2));

  Check(corv::LoadIncrementalControlFile(second.ctx, input));
  Check(corv::SaveControlFile(second.ctx, saved2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (StoreInput(data, size)) CheckRoundTrip("/proc/self/fd/" + std::to_string(InputFd()));
  return 0;
}
