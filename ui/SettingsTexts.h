#pragma once
// Numbers of the texts of the channel, overall, datalogger, pump calibration
// and relay/pump dialogs. The system's own numbered texts keep their numbers.

namespace corv::ui::text {

inline constexpr int kChannelRow = 67;           // "Channel &%d: %s"
inline constexpr int kChannelDetailsTitle = 68;  // "Channel %d details"
inline constexpr int kPressureButton = 178;      // "Pressure"
inline constexpr int kGradientButton = 274;      // "Gradient"
inline constexpr int kDataloggerTitle = 373;     // "Channel %d datalogger settings"
inline constexpr int kDataloggerOff = 374;       // "Datalogger mode(OFF)..."
inline constexpr int kDataloggerOn = 375;        // "Datalogger mode(ON)..."

inline constexpr int kChannelsTitle = 19200;     // "Channels"
inline constexpr int kChannelSwitches = 19201;   // 19201..19203 Active, Display, Integrate
inline constexpr int kChannelButtons = 19204;    // 19204..19209 Details .. Postrun
inline constexpr int kDetailsLabels = 19210;     // 19210..19232, see SettingsTexts.cpp
inline constexpr int kDataloggerLabels = 19240;  // 19240..19254
inline constexpr int kOverallTitle = 19260;      // "Overall controls"
inline constexpr int kOverallLabels = 19261;     // 19261..19302
inline constexpr int kPumpCalibrationTitle = 19310;
inline constexpr int kPumpCalibrationLabels = 19311;  // 19311..19313
inline constexpr int kRelayWindowTitle = 19320;       // " Relays/pump  "
inline constexpr int kRelayWindowLabels = 19321;      // 19321..19325

}  // namespace corv::ui::text

namespace corv::ui {
// Puts the texts above, in English and Chinese, into the string table.
// Safe to call more than once.
void RegisterSettingsTexts();
}  // namespace corv::ui
