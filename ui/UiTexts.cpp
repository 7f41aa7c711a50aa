/*
 * Fills the string table with the desktop program's texts, each number paired with an English and
 * a Chinese wording. The fixed texts come from one literal list, the record and print texts are
 * added by their own functions, and last the command table is walked so that prompts and menu
 * texts stay defined beside their command. Texts are reached by number, so this has to run before
 * the first lookup that expects one of them.
 */
#include "ui/UiTexts.h"

#include "core/Messages.h"
#include "ui/Commands.h"
#include "ui/PrintDialogs.h"
#include "ui/RecordTexts.h"

namespace corv::ui {

void RegisterUiTexts() {
  using namespace text;
  // Both wordings of a row need the same placeholders in the same order, because one argument list
  // has to fit either language: kVersionLine takes a string and then a number in both. A single
  // "&" marks the shortcut letter, while "&&" shows one plain ampersand. Rows written as base plus
  // offset fill a run of numbers: kColorNames + 8 is 19062, the last colour, and 19063 already
  // belongs to kLineThickness.
  RegisterTexts({
      {kAccessDenied, "Access denied", "拒绝访问"},
      {kMenuFile, "&File", "文件(&F)"},
      {kMenuEdit, "&Edit", "编辑(&E)"},
      {kMenuView, "&View", "视图(&V)"},
      {kMenuAcquisition, "&Acquisition", "采集(&A)"},
      {kMenuHelp, "&Help", "帮助(&H)"},
      {kMenuAltNew, "&Alt New", "其他新建(&A)"},
      {kMenuTimebase2, "&Timebase 2", "时基 2(&T)"},
      {kMenuTimebase2 + 1, "&Timebase 3", "时基 3(&T)"},
      {kMenuTimebase2 + 2, "&Timebase 4", "时基 4(&T)"},
      {kToolBarMain, "Main", "主工具栏"},
      {kToolBarAcquisition, "Acquisition", "采集"},
      {kToolBarChannelDisplay, "Channel display", "通道显示"},
      {kToolBarManualIntegration, "Manual integration", "手动积分"},
      {kProgramName, "Corvantile", "Corvantile"},
      {kSaveAllBeforeExit, "Save All before exiting?", "退出前全部保存?"},
      {kVersionLine, "%s (%d channel)", "%s (%d 通道)"},
      {kBuildDate, "Built %s", "构建日期 %s"},
      {kAboutBlurb, "Chromatography data system", "色谱数据系统"},
      {kOk, "OK", "确定"},
      {kCancel, "Cancel", "取消"},
      {kYes, "&Yes", "是(&Y)"},
      {kNo, "&No", "否(&N)"},
      {kCountdownOk, "OK (%d)", "确定 (%d)"},
      {kNoPortNumber, "No USB port number has been entered.", "尚未输入 USB 端口号。"},
      {kPortContinue, "Continue", "继续"},
      {kPortLater, "No, I'll do this later", "不, 稍后再输入"},
      {kPortNeverAsk, "No, and don't ask me again", "不, 不要再询问"},
      {kPortNumberLabel, "Port number:", "端口号:"},
      {kUsingIniFile, "Using INI file: %s", "使用 INI 文件: %s"},
      {kDebugMode, "Debug mode", "调试模式"},
      {kDebugTitle, "DEBUG", "DEBUG"},
      {kDebugDialogStart,
       "Starting file open dialog for file <%s>, title <%s>, initial directory <%s>, extension "
       "<%s>, filter <%s>",
       "开始文件对话框: 文件 <%s>, 标题 <%s>, 初始目录 <%s>, 扩展名 <%s>, 过滤器 <%s>"},
      {kDebugDialogEnd, "File open dialog returned with status <%d>, filename <%s>",
       "文件对话框返回状态 <%d>, 文件名 <%s>"},
      {kLoadControlFile, "Load control file", "载入控制文件"},
      {kSaveControlFile, "Save control file", "保存控制文件"},
      {kControlFilter, "Control files(*.CON)", "控制文件(*.CON)"},
      {kBinaryFilter, "Binary files(*.CHR)", "二进制文件(*.CHR)"},
      {kAsciiFilter, "ASCII files(*.ASC)", "ASCII 文件(*.ASC)"},
      {kAllFilter, "All files(*.*)", "所有文件(*.*)"},
      {kChannelLabel, "Channel", "通道"},
      {kIncludeCalibration, "&Include component && calibration information",
       "包含组分和校准信息(&I)"},
      {kSummarize, "Summarize data in groups of", "数据按组汇总, 每组"},
      {kAsciiOnly, "(ascii only)", "(仅 ASCII)"},
      {kIncludeTimestamp, "Include time && date (ascii only)", "包含时间和日期 (仅 ASCII)"},
      {kChooseFolder, "Send all to folder", "全部发送到文件夹"},
      {kColorsTitle, "Colors", "颜色"},
      {kColorNames + 0, "Background", "背景"},
      {kColorNames + 1, "Labels", "标签"},
      {kColorNames + 2, "Graph", "图形区"},
      {kColorNames + 3, "Zero line", "零线"},
      {kColorNames + 4, "Baseline", "基线"},
      {kColorNames + 5, "Chromatogram", "色谱线"},
      {kColorNames + 6, "Peaks", "峰"},
      {kColorNames + 7, "Overlays", "叠加"},
      {kColorNames + 8, "Retention windows", "保留时间窗"},
      {kLineThickness, "Printed chromatogram line thickness", "打印色谱线粗细"},
      {kOverlayThickness, "Printed overlay line thickness", "打印叠加线粗细"},
      {kChannelPanel, "Channel %d", "通道 %d"},
      {kPanelIdle, "%d samples", "%d 个样本"},
      {kPanelRunning, "running: %d samples", "运行中: %d 个样本"},
      {kLockedInstallation, "This installation is in use: %s", "此安装正在使用中: %s"},
      {kNoAcquisition, "not acquiring", "未采集"},
  });
  RegisterRecordTexts();
  RegisterPrintTexts();
  // A command with id 100 would file its prompt under 100 and its menu text under 20100. Command
  // ids must therefore keep clear of the fixed numbers above, or two texts would claim the same
  // number.
  for (const CommandSpec& c : CommandTable()) {
    // A command without a prompt or menu text is skipped, so no blank entry is filed under its
    // number.
    if (!c.prompt.empty()) RegisterTexts({{c.id, c.prompt, c.prompt_zh}});
    if (!c.menu_text.empty()) RegisterTexts({{kMenuItemBase + c.id, c.menu_text, c.menu_text_zh}});
  }
}

}  // namespace corv::ui
