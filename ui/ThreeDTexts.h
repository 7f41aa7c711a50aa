#pragma once
// The texts of the 3D display and its settings dialog (English and
// Chinese), registered by the dialogs that show them.

namespace corv::ui::threed_text {

inline constexpr int kTitle = 20450;  // "3D display"
inline constexpr int kAdd = 20451;
inline constexpr int kDelete = 20452;
inline constexpr int kMoveUp = 20453;
inline constexpr int kMoveDown = 20454;
inline constexpr int kClear = 20455;
inline constexpr int kSettings = 20456;
inline constexpr int kLoad = 20457;
inline constexpr int kSave = 20458;
inline constexpr int kCopy = 20459;
inline constexpr int kPrint = 20460;
inline constexpr int kAutoScale = 20461;
inline constexpr int kZoomIn = 20462;
inline constexpr int kZoomOut = 20463;
inline constexpr int kToChannel1 = 20464;
inline constexpr int kClose = 20465;
inline constexpr int kUnavailable = 20466;
inline constexpr int kListFilter = 20467;  // "3D files(*.3D)"
inline constexpr int kSettingsTitle = 20468;
inline constexpr int kProjection = 20469;
inline constexpr int kOrthographic = 20470;
inline constexpr int kPerspective = 20471;
inline constexpr int kLimits = 20472;
inline constexpr int kMax = 20473;
inline constexpr int kMin = 20474;
inline constexpr int kMillivolts = 20475;
inline constexpr int kShowSummary = 20476;
inline constexpr int kShowAreas = 20477;
inline constexpr int kHardware = 20478;
inline constexpr int kAutosaveEvery = 20479;
inline constexpr int kFiles = 20480;
inline constexpr int kDisplayType = 20481;
inline constexpr int kLines = 20482;
inline constexpr int kContours = 20483;
inline constexpr int kContoursGrid = 20484;
inline constexpr int kBackground = 20485;
inline constexpr int kDescriptive = 20486;
inline constexpr int kDescription = 20487;
inline constexpr int kFilename = 20488;
inline constexpr int kNone = 20489;
inline constexpr int kAddTitle = 20490;   // the Add file dialog's title
inline constexpr int kLoadTitle = 20491;  // "Load 3D list"
inline constexpr int kSaveTitle = 20492;  // "Save 3D list"

// The print document's name.
inline constexpr const char* kDocumentName = "Corvantile 3D";

void RegisterThreeDTexts();

}  // namespace corv::ui::threed_text
