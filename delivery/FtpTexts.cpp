/*
 * Fills the message table with the English and Chinese texts for FTP work, keyed by the msg
 * constants.
 */
#include "delivery/FtpTexts.h"

#include "core/Messages.h"

namespace corv {

void RegisterFtpTexts() {
  // The Chinese copy must keep the placeholders of the English one in kind and order, since one
  // argument list serves both: kFtpConnected takes the server text for %s first and the entry
  // count for %d second.
  RegisterTexts({
      {msg::kFtpConnecting, "Making FTP connection...", "正在建立 FTP 连接..."},
      {msg::kFtpCreatingFolder, "Creating directory...", "正在创建目录..."},
      {msg::kFtpSending, "Sending %s...", "正在发送 %s..."},
      {msg::kFtpChecking, "Checking files on FTP site", "正在检查 FTP 站点上的文件"},
      {msg::kFtpReading, "Reading %s", "正在读取 %s"},
      {msg::kFtpUpdating, "Updating %s", "正在更新 %s"},
      {msg::kFtpClosing, "Closing FTP connection...", "正在关闭 FTP 连接..."},
      {msg::kFtpLoadingDatabase, "Loading %s into database", "正在将 %s 载入数据库"},
      {msg::kFtpError, "FTP: %s", "FTP: %s"},
      {msg::kFtpFilesWaiting, "%d files waiting for transmission", "%d 个文件等待发送"},
      {msg::kFtpFolderMissing, "Folder does not exist:\n\n%s", "文件夹不存在:\n\n%s"},
      {msg::kFtpConnected, "Connected to %s: %d entries in the site's root",
       "已连接到 %s: 站点根目录中有 %d 项"},
      {msg::kFtpBadAddress, "Bad FTP address \"%s\"", "FTP 地址 \"%s\" 无效"},
  });
}

}  // namespace corv
