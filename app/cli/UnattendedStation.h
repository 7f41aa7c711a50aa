#pragma once
// What the commands that run a station unattended (acquire, queue) share:
// the post-run picture and report printing as the desktop program has them,
// and the stop signals that end a run with its post-run actions.

#include <array>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#ifdef CORV_HAVE_PICTURES
#include <QGuiApplication>
#endif

#include "acquisition/AcquisitionTimers.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "platform/TimerLoop.h"
#include "station/InstallationLock.h"
#include "station/Station.h"

namespace corv::view {
class ChromatogramView;
}

namespace corv::cli {

// Qt, started on its offscreen platform the first time a picture is drawn
// or a report printed, and ended with the command.
struct PictureSupport {
#ifdef CORV_HAVE_PICTURES
  std::unique_ptr<QGuiApplication> gui;
  int argc = 1;
  char name[16] = "corvantile-cli";
  char* argv[2] = {name, nullptr};
#endif
};

// The installation's station run without anyone watching: its settings
// file, a host that writes its messages to `err` and answers every
// question, the real clock, and after each run the thumbnails, pictures and
// printed reports the desktop program makes. The post-run print step prints
// on the system's default printer; without one nothing is printed and the
// user is told once, since an unattended station must not write reports to
// places nobody asked for. `command` names the subcommand in messages.
class UnattendedStation {
 public:
  UnattendedStation(const std::string& settings_path, std::ostream& err,
                    const std::string& command);
  ~UnattendedStation();
  UnattendedStation(const UnattendedStation&) = delete;
  UnattendedStation& operator=(const UnattendedStation&) = delete;

  Station& station() { return *station_; }

  // The station's periodic work on `loop`: the acquisition and output ticks,
  // the WITS keep-alive the desktop's main window sends, and with `lock` the
  // check that the installation's lock file is still there (said once when
  // it was lost to another program).
  struct Timers {
    AcquisitionTimers acquisition;
    int wits = 0;
    int lock = 0;
  };
  Timers StartTimers(TimerLoop& loop, InstallationLock* lock = nullptr);
  void StopTimers(TimerLoop& loop, const Timers& timers);
  HeadlessHost& host() { return host_; }
  const Clock& clock() const { return clock_; }

 private:
  HeadlessHost host_;
  SteadyClock clock_;
  PictureSupport pictures_;  // outlives the station that draws with it
  std::unique_ptr<Station> station_;
  std::unique_ptr<view::ChromatogramView> view_;
};

// A channel failed when a file its post-run settings ask for was not written.
bool OutputsComplete(const Channel& c, const PostrunOutputs& o);

// Set by SIGINT, SIGTERM or SIGHUP while a StopSignals lives.
bool Interrupted();

// Ctrl+C, a service manager's SIGTERM and a closing terminal's SIGHUP all stop
// the run the same way: post-run processing still saves it. The handlers stay
// until post-run has finished, so a second signal waits for the save.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> previous_{};
};

}  // namespace corv::cli
