#pragma once
// Texts of the chromatogram view's window: the margin buttons' tooltips
// (filed under the buttons' numbers), the right-click menu, the picture
// dialog and the overlay adjustment dialog.

namespace corv::ui {

namespace text {
// Tooltips by control number: zero 1000-1005, scroll bars 1010, 1020, 1030,
// zoom out 1040-1045, zoom in 1050-1055, zero 100%T 1060-1065.
inline constexpr int kTipZero = 1000;
inline constexpr int kTipLeftMargin = 1010;
inline constexpr int kTipScroll = 1020;
inline constexpr int kTipRightMargin = 1030;
inline constexpr int kTipZoomOut = 1040;
inline constexpr int kTipZoomIn = 1050;
inline constexpr int kTipZero100T = 1060;

// Menu texts of the right-click menu items: kMenuItemBase plus the item.
inline constexpr int kPopupEditNamed = 19100;       // "Edit %s..."
inline constexpr int kPopupAddComponent = 19101;    // "Add component"
inline constexpr int kPopupCalibrateNamed = 19102;  // "Calibrate %s..."
inline constexpr int kPopupDeleteNamed = 19103;     // "Delete %s"
inline constexpr int kPopupComponentWord = 19104;   // "component"
inline constexpr int kPopupPressure = 19105;        // "Pressure..."
inline constexpr int kPopupGradient = 19106;        // "Gradient..."
inline constexpr int kSureDeleteComponent = 19107;  // "Sure you want to delete component?"
inline constexpr int kSavePictureTitle = 19108;     // "Save picture"
inline constexpr int kJpegFilter = 19109;           // "JPEG files(*.jpg)"
inline constexpr int kOverlayTitle = 19110;         // "Overlay adjustment"
inline constexpr int kOverlayXShift = 19111;        // "X shift (min)"
inline constexpr int kOverlayXFactor = 19112;       // "X factor"
inline constexpr int kOverlayYShift = 19113;        // "Y shift (mV)"
inline constexpr int kOverlayYFactor = 19114;       // "Y factor"
inline constexpr int kOverlayPreview = 19115;       // "&Preview"
inline constexpr int kOverlayClose = 19116;         // "&Close"
inline constexpr int kPopupCopyToChannel = 19117;   // "Copy to Channel"
inline constexpr int kPopupChannelN = 19118;        // "Channel %d"
}  // namespace text

void RegisterViewWidgetTexts();

}  // namespace corv::ui
