#include "ui/FtpDesktop.h"

#include <QSystemTrayIcon>
#include <QTimer>

#include "core/ChromatogramFile.h"
#include "core/Messages.h"
#include "delivery/FtpTexts.h"
#include "platform/Host.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/FtpDialogs.h"
#include "ui/FtpTexts.h"
#include "ui/Icons.h"
#include "ui/ThreeDCommands.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

FtpDesktop* g_ftp = nullptr;

// The desktop's transfers run on the program's one thread, where
// acquisition waits while they last: they get short limits. Nothing is lost
// by them: a send that runs out stays queued for the retry, and a receive
// pass goes on with what it did not reach at its next tick.
constexpr FtpLimits kDesktopLimits{.transfer_seconds = 120,
                                   .slow_bytes = 64,
                                   .slow_seconds = 20,
                                   .pass_seconds = 120,
                                   .receive_pass_seconds = 30};

}  // namespace

FtpDesktop::FtpDesktop(Station& station, Host& host)
    : station_(station), host_(host), retry_(new QTimer(this)), receive_(new QTimer(this)) {
  RegisterFtpTexts();
  FtpDelivery& ftp = station_.ftp();
  ftp.limits = kDesktopLimits;
  // The timers' passes never wait for a person: their failures are notices.
  connect(retry_, &QTimer::timeout, this, [&ftp, &host] {
    Host::NoWaitScope no_wait(host);
    ftp.RetryTick();
  });
  connect(receive_, &QTimer::timeout, this, [&ftp, &host] {
    Host::NoWaitScope no_wait(host);
    ftp.ReceiveTick();
  });
  ftp.hooks.queue_icon = [this](int count) { ShowQueueCount(count); };
  ftp.hooks.add_to_3d = [this](const std::string& path) { return AddReceivedToThreeD(path); };
}

FtpDesktop::~FtpDesktop() {
  station_.ftp().hooks.queue_icon = nullptr;
  station_.ftp().hooks.add_to_3d = nullptr;
  if (g_ftp == this) g_ftp = nullptr;
}

void FtpDesktop::StartRetryTimer() {
  retry_->stop();
  if (const int ms = station_.ftp().RetryPeriodMs(); ms > 0) retry_->start(ms);
  station_.ftp().RefreshQueueIcon();
}

void FtpDesktop::StartReceiveTimer() {
  receive_->stop();
  if (const int ms = station_.ftp().ReceivePeriodMs(); ms > 0) receive_->start(ms);
}

void FtpDesktop::OpenQueueFile() {
  host_.OpenDocument(station_.ftp().queue_path());
}

void FtpDesktop::ShowQueueCount(int count) {
  if (count <= 0) {
    icon_.reset();
    return;
  }
  if (!icon_) {
    icon_ = std::make_unique<QSystemTrayIcon>(FtpQueueIcon());
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
              if (why == QSystemTrayIcon::DoubleClick) OpenQueueFile();
            });
    icon_->show();
  }
  icon_->setToolTip(QString::fromStdString(Message(msg::kFtpFilesWaiting, {int64_t{count}})));
}

bool FtpDesktop::AddReceivedToThreeD(const std::string& path) {
  if (OpenThreeDWindow() == nullptr) ToggleThreeD(window_, station_);
  constexpr int kChannel6 = kChannelCount - 1;
  if (ReadChromatogram(station_.chromatograms(), kChannel6, path) != kChromRead) return false;
  AddToThreeD(station_, kChannel6, false);
  return true;
}

int FtpMenuTitle() {
  RegisterFtpDialogTexts();
  return text::kFtpMenu;
}

void UseFtpDesktop(FtpDesktop* ftp) {
  g_ftp = ftp;
}

bool RunFtpCommand(QWidget* window, Station& station, int id) {
  Channel& channel1 = station.channels()[0];
  switch (id) {
    case kFtpSendOptionsCommand: {
      FtpSendDialog dialog(channel1, station.ftp(), station.host(), window);
      dialog.on_stored = [] {
        if (g_ftp) g_ftp->StartRetryTimer();
      };
      ExecDialog(&dialog, "FTPSend");
      return true;
    }
    case kFtpReceiveOptionsCommand: {
      FtpReceiveDialog dialog(channel1, station.ftp(), window);
      dialog.on_stored = [] {
        if (g_ftp) g_ftp->StartReceiveTimer();
      };
      ExecDialog(&dialog, "FTPReceive");
      return true;
    }
    case kFtpReceiveNowCommand: {
      WaitCursor wait;
      station.ftp().ReceivePass();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace corv::ui
