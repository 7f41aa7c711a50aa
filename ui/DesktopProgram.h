#pragma once
// The desktop program around one Station: its start-up in order, the main
// window, the Qt host, and the exit in order. main() and the tests run it.

#include <memory>
#include <string>
#include <vector>

#include "method/StartupCommandLine.h"
#include "station/InstallationLock.h"
#include "station/Startup.h"
#include "view/ThreeD.h"

namespace corv {
class Clock;
class LibraryLoader;
class Station;
}  // namespace corv

namespace corv::ui {

class FtpDesktop;

class MainWindow;
class PrintRunner;
class QtHost;

struct DesktopOptions {
  // The words after the program name, without the program's own options.
  std::vector<std::string> words;
  std::string program_dir;
  // The settings file; empty: MELDRIX.INI in the program directory, or on
  // the desktop with "/desktopini".
  std::string settings_path;
  std::string credentials_path;
  LibraryLoader* loader = nullptr;  // tests
};

// What the program's own options asked for.
struct DesktopArguments {
  bool help = false;
  bool version = false;
  std::string installation_dir;  // --dir
  std::string settings_path;     // --settings
  std::string error;
  std::vector<std::string> words;  // the rest, for the start-up rule
};
DesktopArguments ReadDesktopArguments(const std::vector<std::string>& args);
std::string DesktopUsage();

class DesktopProgram {
 public:
  DesktopProgram(QtHost& host, const Clock& clock, DesktopOptions options);
  ~DesktopProgram();

  // The seams the start-up calls; tests replace the port number question.
  StartupSeams& seams() { return seams_; }
  const StartupCommandLine& command_line() const { return command_line_; }
  const std::string& settings_path() const { return settings_path_; }
  // The queue the command line named, kept for the autosampler queue.
  const std::string& pending_queue() const { return pending_queue_; }

  // Runs the start-up. False when the program must end (login failed).
  bool Start();
  // The exit after the window has closed: ticks, timers, groups (their run
  // status written), driver and services, in that order.
  void Exit();
  // Ends the program as a post-run QUIT does, after stopping the running
  // groups with their post-run actions, so that what was acquired is saved
  // (stop signals, the automation Quit). A second call changes nothing.
  void EndSavingRuns();

  Station& station() { return *station_; }
  MainWindow* window() { return window_.get(); }
  // The FTP timers and queue icon (null after Exit).
  FtpDesktop* ftp() { return ftp_.get(); }

 private:
  void WireHost();
  void WireStation();
  void MakeSeams();
  void ReadTooltipFile();

  QtHost& host_;
  DesktopOptions options_;
  StartupCommandLine command_line_;
  std::string settings_path_;
  std::unique_ptr<Station> station_;
  std::unique_ptr<MainWindow> window_;
  // The 3D display's runs, kept while its window is closed.
  view::ThreeDList three_d_list_;
  // Ends first, taking its hooks out of the station.
  std::unique_ptr<PrintRunner> printing_;
  // FTP timers and the queue icon; ends before the station.
  std::unique_ptr<FtpDesktop> ftp_;
  StartupSeams seams_;
  std::string pending_queue_;
  bool exited_ = false;
  bool ending_ = false;
};

// main() of `corvantile`.
int RunDesktop(int argc, char** argv);

}  // namespace corv::ui
