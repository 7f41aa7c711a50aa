#pragma once
// The texts the chromatogram view draws itself: readout words and units and
// the thumbnail's trace lines, each with its Chinese copy.

namespace corv::view {

namespace text {
inline constexpr int kRunning = 9030;           // "RUNNING"
inline constexpr int kStandBy = 9031;           // "STAND BY"
inline constexpr int kMillivolts = 9032;        // "mV"
inline constexpr int kMinutes = 9033;           // "min"
inline constexpr int kLoopbackSuffix = 9034;    // " (LOOPBACK)"
inline constexpr int kHighRangeSuffix = 9035;   // " (HI-RANGE)"
inline constexpr int kDegrees = 9036;           // "%.2f deg"
inline constexpr int kPsi = 9037;               // "%.2f PSI"
inline constexpr int kPercent = 9038;           // "%.2f%%"
inline constexpr int kDegreesFrom420 = 9039;    // "%.2f deg (from 420)"
inline constexpr int kHardwareLoopback = 9040;  // "<LOOPBACK - %.2f>"
inline constexpr int kDacValue = 9041;          // "DAC=%d"
inline constexpr int kThumbnailStart = 9042;    // "---Saving thumbnail: start"
inline constexpr int kThumbnailDone = 9043;     // "---Saving thumbnail: Done"
inline constexpr int kTransmittance = 9044;     // " (%.3f%%T)"
}  // namespace text

// Puts the view's texts into the string table; safe to call again.
void RegisterViewTexts();

}  // namespace corv::view
