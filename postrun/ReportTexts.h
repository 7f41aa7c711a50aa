#pragma once
// The numbered texts of the printed report and the printouts that share its
// page model. Texts the system numbers itself keep their numbers; the others
// are numbered from 9300 on.

namespace corv::report_text {

inline constexpr int kChromSetup = 96;     // "Chromatogram - Setup"
inline constexpr int kChromPercent = 97;   // "Chromatogram - %d%%"
inline constexpr int kChromDone = 98;      // "Chromatogram - 100%"
inline constexpr int kOverlay = 99;        // "Overlay"
inline constexpr int kEvents = 156;        // "Events"
inline constexpr int kEventFile = 157;     // "Event file: %s"
inline constexpr int kTime = 158;          // "Time"
inline constexpr int kEvent = 159;         // "Event"
inline constexpr int kPressureFile = 176;  // "Pressure control file: %s"
inline constexpr int kPressureProgram = 177;
inline constexpr int kPressureAxis = 173;  // "PRESSURE"
inline constexpr int kCompleted = 179;
inline constexpr int kHeader = 193;
inline constexpr int kReport = 194;
inline constexpr int kTemperatureProgram = 216;
inline constexpr int kTemperatureFile = 217;  // "Temperature control file: %s"
inline constexpr int kTemperatureAxis = 222;  // "TEMPERATURE"
inline constexpr int kTimeAxis = 223;         // "TIME"
inline constexpr int kGradientProgram = 269;
inline constexpr int kGradientFile = 270;  // "Gradient control file: %s"
inline constexpr int kGradientAxis = 273;  // "GRADIENT"

inline constexpr int kHeaderLabels = 9300;  // 9300..9320: header items 0..20
inline constexpr int kMobilePhase = 9321;   // item 10 on a gradient channel
inline constexpr int kGradientProg = 9322;  // item 11 on a gradient channel
inline constexpr int kIntegrationLine = 9323;
inline constexpr int kOn = 9324;
inline constexpr int kOff = 9325;
inline constexpr int kTemperatureList = 9326;  // "Temperature program:"
inline constexpr int kPressureList = 9327;
inline constexpr int kGradientList = 9328;
inline constexpr int kEventList = 9329;      // "Events:"
inline constexpr int kComponentList = 9330;  // "Components:"
inline constexpr int kAlarmMessage = 9331;
inline constexpr int kComponentTable = 9332;
inline constexpr int kComponentFile = 9333;
inline constexpr int kComponentHeads = 9334;  // seven heads separated by '|'
inline constexpr int kCalibrationHeads = 9335;
inline constexpr int kCalibrationPoints = 9336;
inline constexpr int kCalibrationFile = 9337;
inline constexpr int kAreaAxis = 9338;
inline constexpr int kAmountAxis = 9339;
inline constexpr int kAverageSlope = 9340;
inline constexpr int kIntercept = 9341;
inline constexpr int kLinearity = 9342;
inline constexpr int kLevelCount = 9343;
inline constexpr int kCfDeviation = 9344;
inline constexpr int kR2 = 9345;
inline constexpr int kLastCalibrated = 9346;
inline constexpr int kNotApplicable = 9347;
inline constexpr int kHoldRamp = 9348;     // "Hold|Ramp"
inline constexpr int kProgramEnds = 9349;  // first and last heads of the three kinds

// Registers the texts above that the message table lacks (once).
void RegisterReportTexts();

}  // namespace corv::report_text
