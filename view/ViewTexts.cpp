/*
 * Fills the shared string table with the chromatogram view's wording, pairing each numeric id with
 * its English and Chinese text.
 */
#include "view/ViewTexts.h"

#include "core/Messages.h"

namespace corv::view {

void RegisterViewTexts() {
  using namespace text;
  // Both copies of an entry must keep the same printf conversions in the same order, or formatting
  // breaks in one language. "%%" prints one percent sign: 12.5 through kPercent gives "12.50%".
  RegisterTexts({
      {kRunning, "RUNNING", "运行中"},
      {kStandBy, "STAND BY", "待机"},
      {kMillivolts, "mV", "mV"},
      {kMinutes, "min", "分"},
      {kLoopbackSuffix, " (LOOPBACK)", " (回送)"},
      {kHighRangeSuffix, " (HI-RANGE)", " (高量程)"},
      {kDegrees, "%.2f deg", "%.2f 度"},
      {kPsi, "%.2f PSI", "%.2f PSI"},
      {kPercent, "%.2f%%", "%.2f%%"},
      {kDegreesFrom420, "%.2f deg (from 420)", "%.2f 度 (来自 420)"},
      {kHardwareLoopback, "<LOOPBACK - %.2f>", "<回送 - %.2f>"},
      {kDacValue, "DAC=%d", "DAC=%d"},
      {kThumbnailStart, "---Saving thumbnail: start", "---保存缩略图: 开始"},
      {kThumbnailDone, "---Saving thumbnail: Done", "---保存缩略图: 完成"},
      {kTransmittance, " (%.3f%%T)", " (%.3f%%T)"},
  });
}

}  // namespace corv::view
