#include "ui/FtpTexts.h"

#include "core/Messages.h"

namespace corv::ui {

void RegisterFtpDialogTexts() {
  RegisterTexts({
      {text::kFtpSendTitle, "FTP send options", "FTP 发送选项"},
      {text::kFtpUrl, "URL:", "地址:"},
      {text::kFtpUsername, "Username:", "用户名:"},
      {text::kFtpPassword, "Password:", "密码:"},
      {text::kFtpTestConnection, "Test connection...", "测试连接..."},
      {text::kFtpUnsentFiles, "Unsent files...", "未发送的文件..."},
      {text::kFtpRetryEvery, "Try to send again every", "重新发送间隔"},
      {text::kFtpMinutes, "minutes", "分钟"},
      {text::kFtpCopyDirect, "Don't use FTP, just copy files directly to FTP Receive folder",
       "不使用 FTP,直接将文件复制到 FTP 接收文件夹"},
      {text::kFtpReceiveTitle, "FTP receive options", "FTP 接收选项"},
      {text::kFtpCheckEvery, "Check for new files every", "检查新文件间隔"},
      {text::kFtpDeleteWhenRead, "Delete files from FTP site when read",
       "读取后从 FTP 站点删除文件"},
      {text::kFtpReceiveInto, "Receive into:", "接收到:"},
      {text::kFtpReceive3d, "Add files to 3D display as they are received",
       "收到文件时添加到三维显示"},
      {text::kFtpReceiveDatabase, "Add result files to database as they are received",
       "收到结果文件时添加到数据库"},
      {text::kFtpReceiveChannel1, "Add most recent file to channel 1 as it is received",
       "收到最新文件时载入通道 1"},
      {text::kFtpImportNow, "Add all received files to database now!",
       "立即将所有已接收文件添加到数据库!"},
      {text::kFtpMenu, "F&TP", "F&TP"},
  });
}

}  // namespace corv::ui
