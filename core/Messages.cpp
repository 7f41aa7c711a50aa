/*
 * Resolves numbered texts and fills in their arguments. Lookup goes from the overrides to the
 * fixed tables and then to the texts registered at run time, choosing the Chinese or English copy
 * by a process-wide language setting. The setting, the registered texts and the overrides live in
 * function-local statics, so they are built on first use and changes affect later lookups only. On
 * the formatting path the looked-up text must show the same conversions as the built-in one, and
 * is then parsed one conversion at a time, each checked against the type of its argument before
 * snprintf sees it.
 */
#include "core/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace corv {

namespace {

// The views point at string literals, so the table owns no text and lookups copy out of it.
// Entries may stand in any order because the map sorts them. The kind and order of the conversions
// in an entry are a contract with the callers, which pass their arguments by position.
const std::map<int, std::string_view>& BuiltInTexts() {
  static const std::map<int, std::string_view> texts = {
      {6, "Out of memory"},
      {8, "File %s not found"},
      {9, "Run in progress on this channel"},
      {13, "%s already exists - overwrite?"},
      {14, "File %s not correct type"},
      {100, "Load chromatogram file"},
      {101, "Save chromatogram file"},
      {103, "Can't read data in file %s"},
      {135, "Load event file"},
      {136, "Save event file"},
      {137, "Can't find event file %s"},
      {138, "Event file %s invalid"},
      {179, "Completed"},
      {193, "Header"},
      {194, "Report"},
      {199, "No channels assigned to group"},
      {200, "No active channels in group"},
      {201, "Group is already running"},
      {9001, "Not enough memory for channel %d"},
      {9002, "No <SIZE>= entry in file \"%s\""},
      {141, "ZERO"},
      {142, "REVERSE"},
      {143, "PEAK SENSITIVITY"},
      {144, "BASE SENSITIVITY"},
      {145, "INTEG AUTO"},
      {146, "INTEG NONE"},
      {147, "INTEG DROP"},
      {148, "INTEG BASED"},
      {149, "INTEG LEAD SKIM"},
      {150, "INTEG TRAIL SKIM"},
      {151, "INTEG LEAD HORIZ"},
      {152, "INTEG TRAIL HORIZ"},
      {153, "INTEG BASED IMMEDIATE"},
      {154, "INTEG INHIBIT"},
      {155, "DOS COMMAND"},
      {229, "INTEG RUBBER BAND"},
      {278, "SOUND"},
      {334, "ABSORBANCE ON"},
      {335, "ABSORBANCE OFF"},
      {337, "INTEG ZERO"},
      {338, "DATA ZERO"},
      {339, "DATA NORMAL"},
      {351, "INTEG RUBBER BAND STOP"},
      {363, "PUMP START"},
      {364, "PUMP STOP"},
      {377, "AUTOSAMPLER CONTROL"},
      {380, "A ON"},
      {381, "B ON"},
      {382, "C ON"},
      {383, "D ON"},
      {384, "E ON"},
      {385, "F ON"},
      {386, "G ON"},
      {387, "H ON"},
      {388, "A OFF"},
      {389, "B OFF"},
      {390, "C OFF"},
      {391, "D OFF"},
      {392, "E OFF"},
      {393, "F OFF"},
      {394, "G OFF"},
      {395, "H OFF"},
      {9003, "ZERO 100"},
      {9004, "%s not found"},
      {9005, "Acquisition system is not functioning"},
      {9006, "Cannot clear group during run"},
      {9007, "Can't read components in %s"},
      {9008, "Email failed: %s"},
      {9009, "Channel %d has no run length"},
      {9010, "File %s is too large"},
      {9020, "%s is not a driver library: %s"},
      {189, "Not enough data points"},
      {190, "Y=<multi-line>"},
      // Printing.
      {10, "No printer installed"},
      {96, "Chromatogram - Setup"},
      {97, "Chromatogram - %d%%"},
      {98, "Chromatogram - 100%"},
      {99, "Overlay"},
      {156, "Events"},
      {157, "Event file: %s"},
      {158, "Time"},
      {159, "Event"},
      {173, "PRESSURE"},
      {176, "Pressure control file: %s"},
      {177, "Pressure program"},
      {216, "Temperature program"},
      {217, "Temperature control file: %s"},
      {222, "TEMPERATURE"},
      {223, "TIME"},
      {269, "Gradient program"},
      {270, "Gradient control file: %s"},
      {273, "GRADIENT"},
      // The manual integration tools: window title and the tools' tooltips.
      {161, "Manual integration"},
      {6000, "Manual integration off\nOff - End manual integration mode"},
      {6001, "Manual integration - none\nNone - Ignore peaks from here"},
      {6002, "Manual integration - drop\nDrop - End the peak here"},
      {6003, "Manual integration - based\nBased - Raise the baseline to here"},
      {6004,
       "Manual integration - lead skim\nLead skim - End the peak here above the start of the "
       "current baseline"},
      {6005,
       "Manual integration - trail skim\nTrail skim - End the peak here above the end of the "
       "current baseline"},
      {6006,
       "Manual integration - lead horizontal\nLead horizontal - end the peak here with a "
       "horizontal baseline"},
      {6007,
       "Manual integration - trail horizontal\nTrail horizontal - End the peak here with a new "
       "horizontal baseline"},
      {6008, "Manual integration - inhibit\nInhibit - Stop integration from here"},
      {6009, "Manual integration - draw\nDraw - Draw a baseline manually"},
      {6010, "Manual integration - undo\nUndo - Undo ALL manual changes to integration"},
      {6011, "Manual integration - reverse\nReverse - Reverse the chromatogram around the 0 axis"},
      {6012, "Manual integration - zero\nZero - Set the chromatogram to zero"},
      {9400, "This operation will overwrite your manual integration - continue anyway?"},
      {9401, "Corvantile"},
      {9402, "Savitzky-Golay order %d needs a filter width of at least %d"},
      {9403, "No Savitzky-Golay coefficients for order %d and width %d"},
      {9404, "Iterations must be at least 1 (%d given)"},
      {9405, "Unknown smoothing method %d"},
      {9406, "One or both channels are empty"},
      {9407, "Time factor %d must be above 0"},
      {9408, "Channel 1 needs two peaks to deconvolve (it has %d)"},
      {9409, "Baseline deviation is %.5f"},
      {9410, "Iterations=%d, Improvements=%d"},
      {9411, "Search stopped after %d evaluations"},
      {9450, "No peaks"},
      {9451, "[%s] %d peaks"},
      {9452, "#%03d %s, distance=%.3f"},
      {9453, "Peak %d match at %.2f"},
      {9454, " (total %.2f)"},
      {9455, "Peak %d no match, penalty %.2f"},
      {9456, "Unmatched target, penalty %.2f"},
  };
  return texts;
}

// The Chinese copies of the built-in texts, by the same numbers.
const std::map<int, std::string_view>& ChineseTexts() {
  // Each text must keep the conversions of its English counterpart in the same order, since the
  // same argument list fills both: 9453 takes the peak number first and the position second in
  // either language. A number left out here falls back to English.
  static const std::map<int, std::string_view> texts = {
      {6, "内存不足"},
      {8, "找不到文件 %s"},
      {9, "此通道正在运行"},
      {13, "%s 已存在 - 是否覆盖?"},
      {14, "文件 %s 类型不正确"},
      {100, "载入色谱文件"},
      {101, "保存色谱文件"},
      {103, "无法读取文件 %s 中的数据"},
      {135, "载入事件文件"},
      {136, "保存事件文件"},
      {137, "找不到事件文件 %s"},
      {138, "事件文件 %s 无效"},
      {179, "完成"},
      {193, "页眉"},
      {194, "报告"},
      {199, "没有通道分配到该组"},
      {200, "该组没有活动通道"},
      {201, "该组已在运行"},
      {9001, "通道 %d 内存不足"},
      {9002, "文件 \"%s\" 中没有 <SIZE>= 条目"},
      {141, "归零"},
      {142, "反向"},
      {143, "峰灵敏度"},
      {144, "基线灵敏度"},
      {145, "自动积分"},
      {146, "不积分"},
      {147, "垂直分割"},
      {148, "基线到基线"},
      {149, "前切"},
      {150, "后切"},
      {151, "前水平"},
      {152, "后水平"},
      {153, "立即基线"},
      {154, "禁止积分"},
      {155, "DOS 命令"},
      {229, "橡皮筋基线"},
      {278, "声音"},
      {334, "吸光度开"},
      {335, "吸光度关"},
      {337, "积分归零"},
      {338, "数据归零"},
      {339, "数据正常"},
      {351, "橡皮筋基线停止"},
      {363, "泵启动"},
      {364, "泵停止"},
      {377, "自动进样器控制"},
      {380, "A 开"},
      {381, "B 开"},
      {382, "C 开"},
      {383, "D 开"},
      {384, "E 开"},
      {385, "F 开"},
      {386, "G 开"},
      {387, "H 开"},
      {388, "A 关"},
      {389, "B 关"},
      {390, "C 关"},
      {391, "D 关"},
      {392, "E 关"},
      {393, "F 关"},
      {394, "G 关"},
      {395, "H 关"},
      {9003, "归零 100"},
      {9004, "找不到 %s"},
      {9005, "采集系统不工作"},
      {9006, "运行期间不能清除组"},
      {9007, "无法读取 %s 中的组分"},
      {9008, "电子邮件失败: %s"},
      {9009, "通道 %d 没有运行时长"},
      {9010, "文件 %s 太大"},
      {9020, "%s 不是驱动程序库: %s"},
      {189, "数据点不足"},
      {190, "Y=<多行>"},
      // Printing.
      {10, "未安装打印机"},
      {96, "色谱图 - 准备"},
      {97, "色谱图 - %d%%"},
      {98, "色谱图 - 100%"},
      {99, "叠加"},
      {156, "事件"},
      {157, "事件文件: %s"},
      {158, "时间"},
      {159, "事件"},
      {173, "压力"},
      {176, "压力控制文件: %s"},
      {177, "压力程序"},
      {216, "温度程序"},
      {217, "温度控制文件: %s"},
      {222, "温度"},
      {223, "时间"},
      {269, "梯度程序"},
      {270, "梯度控制文件: %s"},
      {273, "梯度"},
      {161, "手动积分"},
      {6000, "关闭手动积分\n关闭 - 结束手动积分模式"},
      {6001, "手动积分 - 无\n无 - 从此处起忽略峰"},
      {6002, "手动积分 - 垂直分割\n垂直分割 - 在此处结束峰"},
      {6003, "手动积分 - 基线点\n基线点 - 将基线提升到此处"},
      {6004, "手动积分 - 前切\n前切 - 在当前基线起点上方于此处结束峰"},
      {6005, "手动积分 - 后切\n后切 - 在当前基线终点上方于此处结束峰"},
      {6006, "手动积分 - 前水平\n前水平 - 以水平基线在此处结束峰"},
      {6007, "手动积分 - 后水平\n后水平 - 以新的水平基线在此处结束峰"},
      {6008, "手动积分 - 抑制\n抑制 - 从此处起停止积分"},
      {6009, "手动积分 - 画线\n画线 - 手动绘制基线"},
      {6010, "手动积分 - 撤销\n撤销 - 撤销对积分的全部手动更改"},
      {6011, "手动积分 - 反转\n反转 - 围绕 0 轴反转色谱图"},
      {6012, "手动积分 - 归零\n归零 - 将色谱图设为零"},
      {9400, "此操作将覆盖您的手动积分 - 是否继续?"},
      {9401, "Corvantile"},
      {9402, "Savitzky-Golay 阶数 %d 需要至少 %d 的滤波宽度"},
      {9403, "阶数 %d 和宽度 %d 没有 Savitzky-Golay 系数"},
      {9404, "迭代次数至少为 1 (给定 %d)"},
      {9405, "未知的平滑方法 %d"},
      {9406, "一个或两个通道为空"},
      {9407, "时间因子 %d 必须大于 0"},
      {9408, "通道 1 需要两个峰才能解卷积 (现有 %d 个)"},
      {9409, "基线偏差为 %.5f"},
      {9410, "迭代=%d, 改进=%d"},
      {9411, "搜索在 %d 次评估后停止"},
      {9450, "没有峰"},
      {9451, "[%s] %d 个峰"},
      {9452, "#%03d %s, 距离=%.3f"},
      {9453, "峰 %d 匹配于 %.2f"},
      {9454, " (合计 %.2f)"},
      {9455, "峰 %d 无匹配, 罚分 %.2f"},
      {9456, "未匹配的目标, 罚分 %.2f"},
  };
  return texts;
}

// Owns its strings, unlike the fixed tables, so the views handed to RegisterTexts need not outlive
// that call.
struct RegisteredText {
  std::string english;
  std::string chinese;
};

// Being a function-local static, the map exists as soon as anything asks for it, so texts can be
// registered even while other static objects are still being initialised.
std::map<int, RegisteredText>& Registered() {
  static std::map<int, RegisteredText> texts;
  return texts;
}

// English holds until SetLanguage is called; nothing here reads the environment by itself.
Language& LanguageSetting() {
  static Language language = Language::English;
  return language;
}

// The built-in text of the current language; English where no copy exists.
std::optional<std::string> BuiltInText(int number) {
  const bool chinese = LanguageSetting() == Language::Chinese;
  if (chinese) {
    const auto& zh = ChineseTexts();
    // A miss does not end the search: the English table and the registered texts still follow.
    if (auto it = zh.find(number); it != zh.end()) return std::string(it->second);
  }
  const auto& texts = BuiltInTexts();
  // The fixed table is asked before the registered texts, so registering a number that it already
  // holds has no visible effect.
  if (auto it = texts.find(number); it != texts.end()) return std::string(it->second);
  const auto& added = Registered();
  // An empty Chinese copy counts as absent and gives the English text instead of a blank label.
  if (auto it = added.find(number); it != added.end())
    return chinese && !it->second.chinese.empty() ? it->second.chinese : it->second.english;
  return std::nullopt;
}

// One map for both languages: an override stays in force when the language changes.
std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}

// '0' is a flag only ahead of the width. In "%05d" it is taken here and the 5 is left as the
// width; in "%10d" the scan stops at the 1, so the 0 belongs to the width.
bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// Formats one numeric conversion with snprintf; the spec has been checked
// to hold only flags, width, precision and one conversion letter.
template <typename T>
std::string FormatOne(const std::string& spec, T value) {
  // The first call only measures. The buffer gets one byte more for the terminator that snprintf
  // writes, and the resize drops it again: 42 with "%5d" measures 5, allocates 6 and returns 5
  // characters.
  const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  // Covers an encoding error (negative) as well as a result with no characters, such as "%s" with
  // an empty string.
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

// Returns the numbers in ascending order, as the map holds them. Registered texts are not
// included.
std::vector<int> BuiltInTextNumbers() {
  std::vector<int> numbers;
  for (const auto& [number, text] : BuiltInTexts()) numbers.push_back(number);
  return numbers;
}

// Covers registered texts too, where an empty Chinese string counts as missing. The count check
// comes first because at() throws for an unknown number.
bool HasChineseText(int number) {
  return ChineseTexts().count(number) != 0 ||
         (Registered().count(number) != 0 && !Registered().at(number).chinese.empty());
}

void SetLanguage(Language language) {
  LanguageSetting() = language;
}
Language CurrentLanguage() {
  return LanguageSetting();
}

Language LanguageFromEnvironment() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty is passed over like an unset one.
    if (value == nullptr || *value == '\0') continue;
    const std::string_view v(value);
    // The first non-empty variable decides alone: LC_ALL=C gives English even when LANG is
    // zh_CN.UTF-8. substr shortens to what is there, so a one-letter value is fine.
    return v.substr(0, 2) == "zh" ? Language::Chinese : Language::English;
  }
  return Language::English;
}

void RegisterTexts(std::initializer_list<NumberedText> texts) {
  auto& added = Registered();
  for (const NumberedText& t : texts)
    added.emplace(t.number, RegisteredText{std::string(t.english), std::string(t.chinese)});
}

// An override wins whenever its number is present, even if its text is empty. The result is a
// copy, so it stays valid when the overrides are cleared later.
std::optional<std::string> FindString(int number) {
  const auto& overrides = Overrides();
  if (auto it = overrides.find(number); it != overrides.end()) return it->second;
  return BuiltInText(number);
}

// For display without arguments the text is returned as stored, with its conversions and any "%%"
// still in it; Message is the call that formats.
std::string LookupString(int number) {
  if (auto text = FindString(number)) return *text;
  return "Message " + std::to_string(number);
}

// Accepts any number, including one that no table holds, and replaces an earlier override. The
// conversions are not checked here but when Message uses the text.
void SetStringOverride(int number, std::string text) {
  Overrides()[number] = std::move(text);
}
void ClearStringOverrides() {
  Overrides().clear();
}

// Scans the format once from left to right, with `arg` moving on only when a conversion has used
// it. The inserted pieces are not scanned again, so a '%' inside an argument stays plain text.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 32);
  auto arg = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // Only two adjacent percent signs are an escape: "%d%%" with 42 gives "42%".
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse %[flags][width][.precision][l|ll|h]conv with bounded widths.
    size_t j = i + 1;
    while (j < format.size() && IsFlag(format[j])) ++j;
    // At most three digits are read, which caps width and precision at 999 and so bounds the
    // output. In "%1234d" the 4 is then taken for the conversion letter, matches none, and the
    // whole text comes out literally.
    size_t digits = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) ++j, ++digits;
    // A point without digits is accepted; to printf it means precision zero.
    if (j < format.size() && format[j] == '.') {
      ++j;
      digits = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) ++j, ++digits;
    }
    // Marks where flags, width and precision end. The written length modifier lies beyond it and
    // is left out of `spec`, because the length has to fit the type actually passed, not the one
    // the text names.
    size_t length_start = j;
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h') && j - length_start < 2) ++j;
    // The text ended inside a conversion, so the rest is copied as it stands. This is how the bare
    // percent sign closing "Chromatogram - 100%" survives.
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char conv = format[j];
    std::string spec(format.substr(i, length_start - i));
    const std::string_view whole = format.substr(i, j + 1 - i);
    std::string piece;
    // Kept apart from `piece` because an empty string argument gives an empty piece and must still
    // count as used.
    bool done = false;
    if (arg != args.end()) {
      if (conv == 's') {
        if (auto* s = std::get_if<std::string_view>(&*arg)) {
          // The view need not end in a terminator, which "%s" relies on, so it is copied first.
          // The temporary lives until FormatOne has returned.
          piece = FormatOne(spec + "s", std::string(*s).c_str());
          done = true;
        }
      } else if (conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X') {
        if (auto* v = std::get_if<int64_t>(&*arg)) {
          // The argument is always passed as long long, so "ll" is put in whatever the text said:
          // "%05ld" with 42 becomes "%05lld" and gives "00042".
          piece = FormatOne(spec + "ll" + conv, static_cast<long long>(*v));
          done = true;
        }
      } else if (conv == 'f' || conv == 'g' || conv == 'e' || conv == 'G' || conv == 'E') {
        if (auto* v = std::get_if<double>(&*arg)) {
          piece = FormatOne(spec + conv, *v);
          done = true;
        } else if (auto* n = std::get_if<int64_t>(&*arg)) {
          // An integer is accepted for a floating-point conversion and widened, so "%.2f" with 3
          // gives "3.00". The reverse does not hold: a double given to "%d" leaves the conversion
          // in the text.
          piece = FormatOne(spec + conv, static_cast<double>(*n));
          done = true;
        }
      }
    }
    if (done) {
      out += piece;
      ++arg;
    } else {
      // The argument is not used up, so the next conversion tries it again: "%s %d" with the
      // single argument 5 gives "%s 5".
      out.append(whole);
    }
    i = j + 1;
  }
  return out;
}

namespace {

// The conversion letters of a format, in order ("%%" is not one).
std::string Conversions(std::string_view format) {
  // Flags, widths, precisions and length modifiers are dropped, so "%.5f" and "%8.2lf" both reduce
  // to "f" and an override may change them freely.
  std::string letters;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0123456789.lh", format[j]) != nullptr) ++j;
    if (j >= format.size()) break;
    if (format[j] != '%') letters += format[j];
    // Continues behind the conversion, so the second sign of "%%" is not mistaken for the start of
    // another one: "%d%%" yields just "d".
    i = j;
  }
  return letters;
}

}  // namespace

std::string Message(int number, std::initializer_list<FormatArg> args) {
  std::string text = LookupString(number);
  const auto built_in = BuiltInText(number);
  // The sequences must be equal in letters, count and order. For "File %s not found" an override
  // with "%d", or with no conversion at all, is replaced by the built-in text of the current
  // language. A number without a built-in text has nothing to compare with, and its text goes to
  // FormatText as it is.
  if (built_in && Conversions(text) != Conversions(*built_in)) text = *built_in;
  return FormatText(text, args);
}

}  // namespace corv
