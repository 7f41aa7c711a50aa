#include "automation/QueueTexts.h"

#include "core/Messages.h"

namespace corv::queue_text {

void RegisterQueueTexts() {
  static const bool registered = [] {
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
    });
    return true;
  }();
  (void)registered;
}

}  // namespace corv::queue_text
