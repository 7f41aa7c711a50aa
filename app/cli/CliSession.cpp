#include "app/cli/CliSession.h"

#include "core/Text.h"

namespace corv::cli {

CliSession::CliSession(std::ostream& err)
    : host_(&err), chromatograms_{channels_, host_, ChromatogramOptions{}, ChromatogramHooks{}} {
  // The tool answers every question itself.
  host_.set_unattended(true);
}

bool CliSession::IsTextChromatogramName(const std::string& path) {
  return path.size() >= 4 && EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".ASC");
}

bool CliSession::LoadChromatogram(int channel, const std::string& path) {
  chromatograms_.options.ascii = IsTextChromatogramName(path);
  return ReadChromatogram(chromatograms_, channel, path) == kChromRead;
}

}  // namespace corv::cli
