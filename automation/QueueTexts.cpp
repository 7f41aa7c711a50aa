/*
 * Puts the queue's messages and window labels, in English and Chinese, into the program's text
 * table, and splits the texts that pack several labels into one string. The table is filled once
 * per process, and a number has to be in it before it is looked up: Labels sees to that itself,
 * while code that looks up a single text relies on an earlier RegisterQueueTexts call. The two
 * languages of an entry must agree in what code takes from them, which is the % placeholders with
 * their order and the number of labels between bars.
 */
#include "automation/QueueTexts.h"

#include "core/Messages.h"

namespace corv::queue_text {

// Cuts the text at each bar and keeps the pieces in order, so a label is found by its position.
// The English kFillLabels, "Column|Start value|Increment", has bars at 6 and 18 and gives three
// pieces that start at 0, 7 and 19. The & marks stay in the labels.
std::vector<std::string> Labels(int number) {
  RegisterQueueTexts();
  std::vector<std::string> out;
  const std::string text = LookupString(number);
  size_t pos = 0;
  // The loop ends only after a push, so the result holds at least one label: an empty text gives
  // one empty label, and a bar at the very end gives an empty last one.
  while (true) {
    const size_t bar = text.find('|', pos);
    // substr takes a length and not an end position, hence bar - pos; npos takes the rest. After a
    // final bar pos equals the text's size, which substr still accepts.
    out.push_back(text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  return out;
}

void RegisterQueueTexts() {
  // A static inside a function is initialised once, even when several threads arrive together, so
  // later calls skip the whole list.
  static const bool registered = [] {
    // Each entry is the number, the English text and the Chinese text. In a packed text the order
    // matters too: kButtons has twelve labels in both languages, and one put in the middle of
    // either moves every later label to another position.
    RegisterTexts({
        {kChannelRunning, "A channel is already running", "已有通道正在运行"},
        {kQueueEmpty, "Queue is empty", "队列为空"},
        {kNotActive, "Autosampler queue is not active", "自动进样队列未运行"},
        {kCantRead, "Can't read autosampler information in %s", "无法读取 %s 中的自动进样信息"},
        {kNoControlFile, "No control file specified", "未指定控制文件"},
        {kSaveControlFiles, "Save changes to control files?", "保存对控制文件的修改吗?"},
        {kLoadingControlFile, "Loading control file %s...", "正在加载控制文件 %s..."},
        {kSavingControlFile, "Saving control file %s...", "正在保存控制文件 %s..."},
        {kRowMethodMissing, "Row %d: control file %s not found", "第 %d 行: 未找到控制文件 %s"},
        {kRowDidNotStart, "The run of row %d did not start: the autosampler queue has stopped",
         "第 %d 行的运行未能启动: 自动进样队列已停止"},
        {kWindowTitle, "Autosampler", "自动进样器"},
        {kStart, "&Start", "开始(&S)"},
        {kStop, "&Stop", "停止(&S)"},
        {kContinue, "Continue", "继续"},
        {kReprocess, "&Batch reprocessing mode", "批量再处理模式(&B)"},
        {kPause, "Pause &for review", "暂停以查看(&F)"},
        {kStartAt, "Start at", "开始行"},
        {kStopAt, "Stop at", "结束行"},
        {kBetweenRuns, "Between runs", "两次运行之间"},
        {kDelay, "Delay", "延时"},
        {kMinutes, "minutes", "分钟"},
        {kWaitRemote, "Wait for remote start", "等待远程启动"},
        {kRestart, "Restart at end", "结束后重新开始"},
        {kTimes, "times (0 for continuous)", "次 (0 为连续)"},
        {kMarkEvery, "Change color every:", "颜色变换间隔:"},
        {kRows, "rows", "行"},
        {kPort, "Autosampler port", "自动进样器端口"},
        {kCompleted, "Currently completed:", "当前已完成:"},
        {kButtons,
         "&Add...|Add &multiple...|&Edit...|&Delete|Clea&r|Move &up|Move d&own|&Load...|Sa&ve...|"
         "Ed&it all...|&Print...|&Close",
         "添加(&A)...|添加多个(&M)...|编辑(&E)...|删除(&D)|清除(&R)|上移(&U)|下移(&O)|加载(&L)...|"
         "保存(&V)...|全部编辑(&I)...|打印(&P)...|关闭(&C)"},
        {kSelectControl, "Select control file", "选择控制文件"},
        {kEnterData, "Enter data filename", "输入数据文件名"},
        {kLoadQueue, "Load autosampler queue", "加载自动进样队列"},
        {kSaveQueue, "Save autosampler queue", "保存自动进样队列"},
        {kQueueFilter, "Autosampler files(*.QUE)", "自动进样文件(*.QUE)"},
        {kEntryTitle, "Control file", "控制文件"},
        {kEntryLabels,
         "Component file|Event file|Temperature file|Recalibration level|Add to results log|"
         "Channel|Standard weight|Sample weight",
         "组分文件|事件文件|温度文件|重新校准级别|加入结果日志|通道|标准重量|样品重量"},
        {kGridTitle, "Autosampler queue", "自动进样队列"},
        {kGridButtons, "&Fill...|Add &copies...|Edit &format...",
         "填充(&F)...|添加副本(&C)...|编辑格式(&F)..."},
        {kFillTitle, "Fill autosampler", "填充自动进样"},
        {kFillLabels, "Column|Start value|Increment", "列|起始值|增量"},
        {kCopiesTitle, "Add copies", "添加副本"},
        {kCopiesLabels, "Row|Copies", "行|副本数"},
        {kFormatTitle, "Edit format", "编辑格式"},
        {kFormatLabels, "Fields|Channels shown", "字段|显示的通道"},
        {kEndMarker, "<end>", "<结束>"},
        {kPrintTitle, "Autosampler queue: %s", "自动进样队列: %s"},
        {kControlFilter, "Control files(*.CON)", "控制文件(*.CON)"},
        {kDataFilter, "Chromatogram files(*.CHR *.ASC)", "色谱图文件(*.CHR *.ASC)"},
        {kPrintHeads, "Row|Control file|Data file", "行|控制文件|数据文件"},
        {kPrinting, "Printing autosampler queue", "正在打印自动进样队列"},
        {kRowDataUnreadable, "Row %d: chromatogram %s could not be read",
         "第 %d 行: 无法读取色谱图 %s"},
        {kNoRowToRun,
         "Start row %d is not among the rows to run: the autosampler queue did not start",
         "开始行 %d 不在要运行的行中: 自动进样队列未启动"},
        {kUnwritableName,
         "Row %d: the file name %s has a comma or a character other than printable ASCII, "
         "which an autosampler queue file cannot keep",
         "第 %d 行: 文件名 %s 含有逗号或可打印 ASCII 以外的字符, 自动进样队列文件无法保存"},
        {kUnreadableRow, "Row %d could not be read: [%s]; the rows before it are kept",
         "第 %d 行无法读取: [%s]; 保留其前面的行"},
        {kDataFileInUse,
         "Row %d: the data file %s is %s, which the installation uses: the autosampler queue "
         "has stopped",
         "第 %d 行: 数据文件 %s 是 %s, 该文件为本安装所用: 自动进样队列已停止"},
        {kRunNotSaved,
         "Row %d: the run could not be saved as %s: the autosampler queue has stopped",
         "第 %d 行: 运行无法保存为 %s: 自动进样队列已停止"},
        {kScriptNotSent,
         "Row %d: the autosampler command could not be sent, so the run was dropped: the "
         "autosampler queue has stopped",
         "第 %d 行: 无法发送自动进样器命令, 该运行已放弃: 自动进样队列已停止"},
        {kSharedControlFile,
         "Control file %s is also the method of row(s) %s. Saving it gives those rows this "
         "row's sample name, and its data file name when the queue is loaded again.\n\n"
         "Save the control file anyway?",
         "控制文件 %s 也是第 %s 行的方法。保存后这些行将使用本行的样品名称, "
         "再次加载队列时也将使用本行的数据文件名。\n\n仍要保存该控制文件吗?"},
    });
    // The value only gives the static something to hold; the registration above is what counts.
    return true;
  }();
  (void)registered;
}

}  // namespace corv::queue_text
