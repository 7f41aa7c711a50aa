// Arbitrary bytes as QC history lines and as a whole calibration file. A QC
// line that reads must read again as written; a calibration that loads must
// save, load again and keep its settings, weights and history.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/HeadlessHost.h"
#include "quant/CalibrationFile.h"
#include "quant/QcTracking.h"

namespace {

using corv::fuzz::Check;

// Input that does not parse is a valid outcome and ends the check. Once a line has parsed, its
// formatted form must parse too, into an equal entry.
void CheckQcLine(std::string_view line) {
  corv::QcEntry entry;
  if (!corv::ParseQcLine(line, entry)) return;
  const std::string written = corv::FormatQcLine(entry);
  corv::QcEntry again;
  Check(corv::ParseQcLine(written, again));
  Check(again.level == entry.level && again.type == entry.type && again.order == entry.order);
  // The time is compared after reduction to 32 unsigned bits, so a wider or negative value need
  // not come back as it was.
  Check(again.time == static_cast<uint32_t>(entry.time));
  Check(again.comment.str() == entry.comment.str() && again.batch.str() == entry.batch.str());
}

// Splits at LF only, so a CR before it reaches the parser. A last line without LF is checked as
// well.
void CheckLines(std::string_view input) {
  while (!input.empty()) {
    const size_t end = input.find('\n');
    CheckQcLine(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
}

// `a` is the calibration first loaded and `b` the one read back; the order matters, since only `b`
// is limited to kQcHistoryWritten entries.
void CheckSameSettings(const corv::ComponentCalibration& a, const corv::ComponentCalibration& b) {
  Check(a.fit_method == b.fit_method && a.history_use == b.history_use);
  Check(a.descending == b.descending && a.loglog == b.loglog);
  Check(a.calib_time == b.calib_time);
  Check(a.level_weight == b.level_weight && a.qc_points_used == b.qc_points_used);
  const size_t kept = std::min<size_t>(a.qc_history.size(), corv::kQcHistoryWritten);
  // Checked before the loop, which steps through both histories together and relies on `a` having
  // at least as many entries as `b`.
  Check(b.qc_history.size() == kept);
  auto x = a.qc_history.begin();
  for (const corv::QcEntry& y : b.qc_history) {
    Check(x->comment.str() == y.comment.str() && x->batch.str() == y.batch.str() &&
          x->level == y.level);
    ++x;
  }
}

void CheckFileRoundTrip() {
  corv::HeadlessHost host;
  const corv::CalibrationContext ctx{.quant = {}, .host = host};
  corv::ComponentEntry component;
  component.calibration_file = corv::fuzz::InputPath();
  if (!corv::ReadCalibrationFile(ctx, component, nullptr, "") || corv::fuzz::ScratchDir().empty())
    return;
  component.calibration_file = corv::fuzz::ScratchDir() + "/saved.cal";
  Check(corv::WriteCalibrationFile(ctx, component, ""));
  // A fresh component, so that settings left from the first load cannot hide a value the file
  // failed to carry.
  corv::ComponentEntry reread;
  reread.calibration_file = component.calibration_file;
  Check(corv::ReadCalibrationFile(ctx, reread, nullptr, ""));
  CheckSameSettings(component.calibration, reread.calibration);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckLines(std::string_view(reinterpret_cast<const char*>(data), size));
  // The file check needs the input on disk and is skipped when storing it fails; the line check
  // above works from memory.
  if (corv::fuzz::StoreInput(data, size)) CheckFileRoundTrip();
  return 0;
}
