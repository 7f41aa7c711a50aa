#pragma once
// Numbers of the texts the desktop program adds to the string table: menu
// and tool-bar texts, command prompts and the texts of its own dialogs. A
// command's prompt ("description\nshort name") has the command's number;
// its menu item text has kMenuItemBase plus the command's number.

namespace corv::ui {

namespace text {
inline constexpr int kAccessDenied = 354;  // "Access denied"

inline constexpr int kMenuItemBase = 20000;
inline constexpr int kMenuFile = 19001;
inline constexpr int kMenuEdit = 19002;
inline constexpr int kMenuView = 19003;
inline constexpr int kMenuAcquisition = 19004;
inline constexpr int kMenuHelp = 19005;
inline constexpr int kMenuAltNew = 19006;
inline constexpr int kMenuTimebase2 = 19007;  // 19008, 19009 timebases 3 and 4

inline constexpr int kToolBarMain = 19011;
inline constexpr int kToolBarAcquisition = 19012;
inline constexpr int kToolBarChannelDisplay = 19013;
inline constexpr int kToolBarManualIntegration = 19014;

inline constexpr int kProgramName = 19020;  // "Corvantile"
inline constexpr int kSaveAllBeforeExit = 19021;
inline constexpr int kVersionLine = 19022;  // "%s (%d channel)"
inline constexpr int kBuildDate = 19023;    // "Built %s"
inline constexpr int kAboutBlurb = 19024;
inline constexpr int kOk = 19025;
inline constexpr int kCancel = 19026;
inline constexpr int kYes = 19027;
inline constexpr int kNo = 19028;
inline constexpr int kCountdownOk = 19029;   // "OK (%d)"
inline constexpr int kNoPortNumber = 19030;  // "No USB port number has been entered."
inline constexpr int kPortContinue = 19031;
inline constexpr int kPortLater = 19032;
inline constexpr int kPortNeverAsk = 19033;
inline constexpr int kPortNumberLabel = 19034;
inline constexpr int kUsingIniFile = 19035;  // "Using INI file: %s"
inline constexpr int kDebugMode = 19036;     // "Debug mode"
inline constexpr int kDebugTitle = 19037;    // "DEBUG"
inline constexpr int kDebugDialogStart = 19038;
inline constexpr int kDebugDialogEnd = 19039;
inline constexpr int kLoadControlFile = 19040;  // "Load control file"
inline constexpr int kSaveControlFile = 19041;  // "Save control file"
inline constexpr int kControlFilter = 19042;    // "Control files(*.CON)"
inline constexpr int kBinaryFilter = 19043;     // "Binary files(*.CHR)"
inline constexpr int kAsciiFilter = 19044;      // "ASCII files(*.ASC)"
inline constexpr int kAllFilter = 19045;        // "All files(*.*)"
inline constexpr int kChannelLabel = 19046;     // "Channel"
inline constexpr int kIncludeCalibration = 19047;
inline constexpr int kSummarize = 19048;
inline constexpr int kAsciiOnly = 19049;
inline constexpr int kIncludeTimestamp = 19050;
inline constexpr int kChooseFolder = 19051;      // "Send all to folder"
inline constexpr int kColorsTitle = 19053;       // "Colors"
inline constexpr int kColorNames = 19054;        // 19054..19062 the nine colours
inline constexpr int kLineThickness = 19063;     // "Printed chromatogram line thickness"
inline constexpr int kOverlayThickness = 19064;  // "Printed overlay line thickness"
inline constexpr int kChannelPanel = 19065;      // "Channel %d"
inline constexpr int kPanelIdle = 19066;         // "%d samples"
inline constexpr int kPanelRunning = 19067;      // "running: %d samples"
inline constexpr int kLockedInstallation = 19068;
inline constexpr int kNoAcquisition = 19069;  // "not acquiring"
inline constexpr int kUsage = 19070;
}  // namespace text

// Puts the program's texts, in English and Chinese, into the string table.
// Safe to call more than once.
void RegisterUiTexts();

}  // namespace corv::ui
