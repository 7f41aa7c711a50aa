#pragma once
// The sections, keys and defaults of MELDRIX.INI, declared once so that no
// caller spells a name or a default a second time. Read them with the
// SettingsFile overloads that take these records.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corv {

// A key whose default the caller supplies (the print margins default to the
// margins currently in use).
struct SettingName {
  std::string_view section;
  std::string_view key;
};

struct IntSetting {
  std::string_view section;
  std::string_view key;
  int default_value;
};

// `limit` is the most UTF-16 units the value may hold.
struct TextSetting {
  std::string_view section;
  std::string_view key;
  std::string_view default_value;
  size_t limit;
};

struct RealSetting {
  std::string_view section;
  std::string_view key;
  double default_value;
};

namespace settings {

inline constexpr std::string_view kFileName = "MELDRIX.INI";
// Command-line switch that moves the settings file to the desktop (any case).
inline constexpr std::string_view kDesktopSwitch = "/desktopini";

// Placeholder address for the help menu's web command; an installation sets
// its own in [Display] URL.
inline constexpr std::string_view kDefaultUrl = "https://corvantile.example/";

inline constexpr IntSetting kPollingAcquisition{"Polling", "Acquisition", 250};
inline constexpr IntSetting kPollingTemperature{"Polling", "Temperature", 600};

inline constexpr TextSetting kIncrementalControlFilename{"Run", "IncrementalControlFilename", "",
                                                         531};

// Written "1" when a run of the group starts and "0" when it stops.
inline constexpr std::array<IntSetting, 4> kRunStatusGroup{{
    {"RunStatus", "Group0", 0},
    {"RunStatus", "Group1", 0},
    {"RunStatus", "Group2", 0},
    {"RunStatus", "Group3", 0},
}};

inline constexpr IntSetting kFileSaveAllDelay{"File", "SaveAllDelay", 0};
inline constexpr IntSetting kFileThumbnail{"File", "Thumbnail", 1};
inline constexpr IntSetting kFileSetReadOnly{"File", "SetReadOnly", 0};

inline constexpr IntSetting kDisplayTooltips{"Display", "Tooltips", 1};
inline constexpr TextSetting kDisplayTooltipFile{"Display", "TooltipFile", "tooltips.ini", 531};
inline constexpr IntSetting kDisplayDebug{"Display", "Debug", 0};
inline constexpr IntSetting kDisplayFullPath{"Display", "FullPath", 1};
inline constexpr TextSetting kDisplayUrl{"Display", "URL", kDefaultUrl, 531};
inline constexpr TextSetting kDisplayLogo{"Display", "Logo", "", 531};
inline constexpr IntSetting kDisplayLogoScale{"Display", "LogoScale", 1};
// 0 or less turns the 3D view's restart timer off.
inline constexpr IntSetting kDisplay3DStopStart{"Display", "3DStopStart", 3600};

// Report margins in printer units; the default is the margin in use.
inline constexpr SettingName kPrintTopMargin{"Print", "TopMargin"};
inline constexpr SettingName kPrintBottomMargin{"Print", "BottomMargin"};
inline constexpr SettingName kPrintLeftMargin{"Print", "LeftMargin"};
inline constexpr SettingName kPrintRightMargin{"Print", "RightMargin"};
// Report margins in centimetres; 0 means not set.
inline constexpr RealSetting kPrintTopMarginCm{"Print", "TopMarginCM", 0.0};
inline constexpr RealSetting kPrintBottomMarginCm{"Print", "BottomMarginCM", 0.0};
inline constexpr RealSetting kPrintLeftMarginCm{"Print", "LeftMarginCM", 0.0};
inline constexpr RealSetting kPrintRightMarginCm{"Print", "RightMarginCM", 0.0};
inline constexpr IntSetting kPrint3DResolutionFactor{"Print", "3DResolutionFactor", 2};
// The measurement system: 0 metric (chart speeds in cm per minute), 1 US.
inline constexpr IntSetting kIntlMeasure{"Intl", "iMeasure", 1};

// Decimals of a report field; -1 keeps the field's built-in precision. The
// key is made by PrecisionKey.
inline constexpr std::string_view kPrecisionSection = "Precision";
inline constexpr int kPrecisionDefault = -1;

// The same key has a different default for each of its two readers.
inline constexpr IntSetting kR2IncludeZeroForStatistics{"Statistics", "R2IncludeZero", 0};
inline constexpr IntSetting kR2IncludeZeroForCurveFit{"Statistics", "R2IncludeZero", 1};

inline constexpr IntSetting kBaselineStayBelowData{"Baseline", "StayBelowData", 1};
// The reader treats values below 1 as 1.
inline constexpr IntSetting kBaselineGranularity{"Baseline", "Granularity", 1};

// "%d,%d,%d,%d": left, right, top, bottom of the relay window.
inline constexpr TextSetting kWindowsRelays{"Windows", "Relays", "", 80};

inline constexpr TextSetting kDriverDllName{"Driver", "DLLName", "", 239};

inline constexpr TextSetting kAutosamplerFields{"Autosampler", "Fields", "", 511};
inline constexpr std::array<IntSetting, 6> kAutosamplerChannel{{
    {"Autosampler", "Channel 1", 1},
    {"Autosampler", "Channel 2", 1},
    {"Autosampler", "Channel 3", 1},
    {"Autosampler", "Channel 4", 1},
    {"Autosampler", "Channel 5", 0},
    {"Autosampler", "Channel 6", 0},
}};

inline constexpr IntSetting kAuthorizationUseWindows{"Authorization", "UseWindows", 0};
// The permissions file when it is kept apart from the settings file (in a
// folder of its own that only the administrator may change); relative names
// are taken from the settings file's folder.
inline constexpr TextSetting kAuthorizationPermissionsFile{"Authorization", "PermissionsFile", "",
                                                           250};
// Written once logins have been in force: from then on a missing
// permissions file stops the program instead of opening every dialog.
inline constexpr IntSetting kAuthorizationLoginsInForce{"Authorization", "LoginsInForce", 0};

inline constexpr IntSetting kDdeResultSpareLines{"DDE", "ResultSpareLines", 10};
inline constexpr IntSetting kDdeSpareLines{"DDE", "SpareLines", 20};

inline constexpr IntSetting kOstrandCatchUp{"Ostrand", "CatchUp", 1};
// Only a value above 0 replaces the built-in loopback factor.
inline constexpr RealSetting kOstrandLoopbackFactor{"Ostrand", "LoopbackFactor", 0.0};
inline constexpr IntSetting kOstrandMaxCount{"Ostrand", "MaxCount", 0};
inline constexpr IntSetting kOstrandAutoInit{"Ostrand", "AutoInit", 1};
inline constexpr IntSetting kOstrandDebugTimes{"Ostrand", "DebugTimes", 0};
inline constexpr IntSetting kOstrandDebugPumpCalibration{"Ostrand", "DebugPumpCalibration", 0};
inline constexpr TextSetting kOstrandModel{"Ostrand", "Model", "xxx", 39};

// [Precision] key of a report field: its title for channel 1, the title and
// " (channel N)" for channels 2 to 6. `channel_number` counts from 1.
inline std::string PrecisionKey(std::string_view field_title, int channel_number) {
  std::string key(field_title);
  if (channel_number >= 2) key += " (channel " + std::to_string(channel_number) + ")";
  return key;
}

}  // namespace settings
}  // namespace corv
