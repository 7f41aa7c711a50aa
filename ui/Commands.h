#pragma once
// The main window's command set: each command's number, its place in the
// menus and tool bars, its keys and its texts. The window builds its menus,
// tool bars and accelerators from this one table.

#include <span>
#include <string_view>

namespace corv::ui {

namespace cmd {
inline constexpr int kNew = 1100;
inline constexpr int kOpen = 1101;
inline constexpr int kSave = 1102;
inline constexpr int kSaveAs = 1103;
inline constexpr int kSaveAll = 1104;
inline constexpr int kOpenControlFile = 1107;
inline constexpr int kSaveControlFile = 1108;
inline constexpr int kAltNewTimebase2 = 1109;  // 1110, 1111 timebases 3 and 4
inline constexpr int kSendAllTo = 1112;
inline constexpr int kExit = 1117;
inline constexpr int kColors = 1203;
inline constexpr int kManualIntegration = 1204;
inline constexpr int kValleysOnly = 1205;
inline constexpr int kReintegrate = 1208;
inline constexpr int kShowChannel1 = 1303;  // .. 1308 channel 6
inline constexpr int kRefresh = 1309;
inline constexpr int kRun = 1400;
inline constexpr int kPostrunAll = 1426;
inline constexpr int kReinitialize = 1490;
inline constexpr int kAbout = 1500;
inline constexpr int kUndoManual = 1900;
inline constexpr int kRedoManual = 1901;
inline constexpr int kManualTool0 = 6000;    // .. 6012 the tools in button order
inline constexpr int kManualUndoAll = 6010;  // a button that acts at once
inline constexpr int kShowTooltips = 1502;
inline constexpr int kRelayA = 9000;  // .. 9007 relay H
inline constexpr int kZero = 9100;
inline constexpr int kUnzoom = 5011;
inline constexpr int kPreviousRuns = 9200;
inline constexpr int kSoftwareLoopback = 9300;
inline constexpr int kDebugMode = 9900;
inline constexpr int kShowIniFile = 9904;
inline constexpr int kDisplayChannel1 = 40001;  // .. 40006
inline constexpr int kRunStatus1 = 40007;       // .. 40010 timebase 4
}  // namespace cmd

enum class Menu {
  None,
  File,
  AltNew,
  Edit,
  View,
  Acquisition,
  Timebase2,
  Timebase3,
  Timebase4,
  PrintChannel,
  Signatures,
  Ftp,
  Help
};
// On the manual integration bar, `separator_before` puts a separator before
// the button.
enum class ToolBar { None, Main, Acquisition, ChannelDisplay, ManualIntegration };

struct CommandSpec {
  int id;
  Menu menu;
  // Qt key sequences separated by "|" (a command may have two keys).
  std::string_view keys;
  ToolBar tool_bar;
  bool separator_before;
  std::string_view menu_text;  // English; the Chinese copy is in the string table
  std::string_view menu_text_zh;
  std::string_view prompt;  // "description\nshort name"
  std::string_view prompt_zh;
};

std::span<const CommandSpec> CommandTable();
const CommandSpec* FindCommand(int id);

}  // namespace corv::ui
