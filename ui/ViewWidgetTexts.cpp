/*
 * Registers the English and Chinese texts of the chromatogram view: its right-click menu, picture
 * and overlay dialogs, and margin button tooltips. Menu texts are filed under an offset plus the
 * item number, tooltips directly under the control's number, so a renumbered item or button needs
 * its row here changed too.
 */
#include "ui/ViewWidgetTexts.h"

#include "core/Messages.h"
#include "ui/UiTexts.h"

namespace corv::ui {

void RegisterViewWidgetTexts() {
  using namespace text;
  // A short name for the offset in the rows below: item 5000 is filed at 25000. The numbers are
  // the ones ViewDialogs.cpp switches on, plus items it does not handle, such as 5002 and 5012.
  constexpr int m = kMenuItemBase;
  // Texts with %s or %d need an argument filled in, and the translations keep the same
  // placeholder. Where the menu has both forms, "Edit %s..." takes a name and "&Edit component..."
  // stands without one.
  RegisterTexts({
      {kPopupEditNamed, "Edit %s...", "编辑 %s..."},
      {kPopupAddComponent, "Add component", "添加组分"},
      {kPopupCalibrateNamed, "Calibrate %s...", "校准 %s..."},
      {kPopupDeleteNamed, "Delete %s", "删除 %s"},
      {kPopupComponentWord, "component", "组分"},
      {kPopupPressure, "Pressure...", "压力..."},
      {kPopupGradient, "Gradient...", "梯度..."},
      {kSureDeleteComponent, "Sure you want to delete component?", "确定要删除组分吗?"},
      {kSavePictureTitle, "Save picture", "保存图片"},
      {kJpegFilter, "JPEG files(*.jpg)", "JPEG 文件(*.jpg)"},
      {kOverlayTitle, "Overlay adjustment", "叠加调整"},
      {kOverlayXShift, "X shift (min)", "X 偏移 (分)"},
      {kOverlayXFactor, "X factor", "X 系数"},
      {kOverlayYShift, "Y shift (mV)", "Y 偏移 (mV)"},
      {kOverlayYFactor, "Y factor", "Y 系数"},
      {kOverlayPreview, "&Preview", "预览(&P)"},
      {kOverlayClose, "&Close", "关闭(&C)"},
      {kPopupCopyToChannel, "Copy to Channel", "复制到通道"},
      {kPopupChannelN, "Channel %d", "通道 %d"},
      {m + 5000, "&Edit component...", "编辑组分(&E)..."},
      {m + 5016, "Add many components...", "添加多个组分..."},
      {m + 5001, "&Calibrate...", "校准(&C)..."},
      {m + 5002, "&Delete component", "删除组分(&D)"},
      {m + 5022, "Results...", "结果..."},
      {m + 5003, "&Header format...", "表头格式(&H)..."},
      {m + 5004, "Ch&annel details...", "通道详情(&A)..."},
      {m + 5005, "&Temperature...", "温度(&T)..."},
      {m + 5006, "&Events...", "事件(&E)..."},
      {m + 5008, "&Integration...", "积分(&I)..."},
      {m + 5007, "Co&mponents...", "组分表(&M)..."},
      {m + 5009, "&Postrun...", "后处理(&P)..."},
      {m + 5012, "&Overlay adjust...", "叠加调整(&O)..."},
      {m + 5013, "Cop&y picture", "复制图片(&Y)"},
      {m + 5014, "&Save picture", "保存图片(&S)"},
      {m + 5021, "Add to &3D display", "添加到三维显示(&3)"},
      {m + 5015, "&Refresh channel", "刷新通道(&R)"},
  });
  // Six buttons of each kind share one wording, so k = 5 files the zoom-in tip at 1055. The
  // numbers of a kind lie ten apart from the next, which leaves room for at most ten buttons. The
  // "%" in "100%T" is literal, so that tip must be shown as plain text and not used as a format.
  for (int k = 0; k < 6; ++k) {
    RegisterTexts({
        {kTipZero + k, "Zero channel", "通道调零"},
        {kTipZoomOut + k, "Zoom out vertically", "纵向缩小"},
        {kTipZoomIn + k, "Zoom in vertically", "纵向放大"},
        {kTipZero100T + k, "Zero channel (100%T)", "通道调零 (100%T)"},
    });
  }
  // These three controls have one number each and so stay outside the loop.
  RegisterTexts({
      {kTipLeftMargin, "Adjust left margin", "调整左边界"},
      {kTipScroll, "Scroll view horizontally", "水平滚动视图"},
      {kTipRightMargin, "Adjust right margin", "调整右边界"},
  });
}

}  // namespace corv::ui
