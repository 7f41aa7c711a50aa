#pragma once
// FTP in the desktop program: the retry and receive timers, the queue icon
// in the notification area (its tip counts the files waiting; a double
// click opens the queue file), received runs added to the 3D display, and
// the commands "Send options..." (7028), "Receive options..." (7029) and
// receive now (1130, Ctrl+Alt+U).

#include <QObject>
#include <memory>

class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace corv {
class Host;
class Station;
}  // namespace corv

namespace corv::ui {

class MainWindow;

inline constexpr int kFtpSendOptionsCommand = 7028;
inline constexpr int kFtpReceiveOptionsCommand = 7029;
inline constexpr int kFtpReceiveNowCommand = 1130;

class FtpDesktop : public QObject {
 public:
  FtpDesktop(Station& station, Host& host);
  ~FtpDesktop() override;  // removes the icon

  // start_ftp_retry_timer and start_ftp_receive_timer.
  void StartRetryTimer();
  void StartReceiveTimer();

  const QTimer* retry_timer() const { return retry_; }
  const QTimer* receive_timer() const { return receive_; }
  // The icon while files wait, else null.
  QSystemTrayIcon* queue_icon() const { return icon_.get(); }
  // What a double click on the icon does.
  void OpenQueueFile();
  // The main window, once there is one (the 3D display opens over it).
  void set_window(QWidget* window) { window_ = window; }

 private:
  void ShowQueueCount(int count);
  bool AddReceivedToThreeD(const std::string& path);

  Station& station_;
  Host& host_;
  QWidget* window_ = nullptr;
  QTimer* retry_;
  QTimer* receive_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

// The program hands its FtpDesktop here for the commands; null detaches.
void UseFtpDesktop(FtpDesktop* ftp);

// The title of the File menu's FTP submenu (its texts registered).
int FtpMenuTitle();

// Carries out `id` when it is one of the FTP commands; false otherwise.
bool RunFtpCommand(QWidget* window, Station& station, int id);

}  // namespace corv::ui
