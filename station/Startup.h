#pragma once
// The program's start-up and exit around a Station: the order in which the
// subsystems come up and go down. The windows, timers and services of the
// desktop program are reached through seams, so that the order itself runs
// (and is tested) without a screen; a seam that is not set is a step that
// does nothing yet.

#include <functional>
#include <string>

#include "method/StartupCommandLine.h"

namespace corv {

class Station;

// How the port number question ended.
enum class PortAnswer {
  Continue,  // take the number and save the control file
  Escape,    // take the number without saving
  Later,     // change nothing
  NeverAsk,  // port 9999, saved, so that the question does not come back
};

struct PortNumberReply {
  PortAnswer answer = PortAnswer::Later;
  int number = 0;
};

struct StartupSeams {
  // User login; false ends the program before any window exists.
  std::function<bool()> login;
  // Creates the main window (its creation starts the periodic ticks).
  std::function<void()> create_frame;
  // Asked when channel 1 has no port number.
  std::function<PortNumberReply()> ask_port_number;
  // Lays the window out, redraws it and accepts dropped files.
  std::function<void()> frame_ready;
  std::function<void()> open_relay_window;
  std::function<void()> start_autosave_timer;
  // The [Display] Tooltips flag as read at start-up.
  std::function<void(bool enabled)> set_tooltips;
  std::function<void()> start_ftp_timers;
  std::function<void()> create_pipes;
  std::function<void()> open_autosampler_port;
  // The About box as a banner.
  std::function<void()> show_banner;
  // The queue named on the command line, to load and start.
  std::function<void(const std::string& queue_file)> start_queue;
};

// Runs start-up from the user login on (the settings file and the command
// line are already known). False when the login failed.
bool RunStartup(Station& station, const StartupCommandLine& command_line, StartupSeams& seams);

// Applies the answer of the port number question to channel 1 and the
// hardware model, and saves the control file when the answer says so.
void ApplyPortNumberAnswer(Station& station, const PortNumberReply& reply);

// The port number that keeps the question from coming back.
inline constexpr int kPortNumberNeverAsk = 9999;

}  // namespace corv
