#pragma once
// What happens to each channel when its run ends: integrate, recalibrate,
// save, copy, write results, log, print, post QC, run a command, send the
// files and feed a measured value back to the programs. Every step is chosen
// per channel and runs on its own: a failed save stops neither the logging
// nor the sending. Also the automatic restart of a group after a set time.

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "core/ChromatogramFile.h"
#include "integration/IntegrationContext.h"
#include "method/ControlFile.h"
#include "postrun/ResultsFile.h"

namespace corv {

struct AcquisitionContext;
struct CalibrationContext;
class Host;
class SettingsFile;

// The files a run's FTP step sends (empty when not written or not sent).
struct FtpFiles {
  std::string results_path, results_name;
  std::string data_path, data_name;
};

// The e-mail of one run's results.
struct ResultsEmail {
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;
};

// The steps that belong to other subsystems. Each does nothing until its
// subsystem sets it.
struct PostrunHooks {
  std::function<void(int channel)> generate_signature;
  std::function<void(int channel)> match_signatures;
  // Saves the channel's view as a JPEG picture; false when it could not.
  std::function<bool(int channel, const std::string& path)> save_picture;
  std::function<bool()> results_window_open;  // unset: false
  std::function<void()> refresh_results_window;
  std::function<void(int channel)> update_dde;
  std::function<void(int channel)> add_to_3d;
  std::function<void(int channel)> send_wits;
  std::function<void(int channel)> print_report;
  // Checks the component alarms; true when one went off.
  std::function<bool(int channel)> check_alarms;
  // Sends the files (queuing what cannot go now); true when files were
  // fetched from the instrument's download folder, so the method is reloaded.
  std::function<bool(int channel, const FtpFiles& files)> send_ftp;
  std::function<void()> reload_method;
  // Sends the e-mail; false with `error` set when it failed.
  std::function<bool(int channel, const ResultsEmail& email, std::string& error)> send_email;
  // The component's Calc8 value for the record, when it has an expression.
  std::function<std::optional<double>(int channel, const PeakRecord& record)> calc8;
  // QUIT: close the program (the main window) without asking to save.
  std::function<void()> close_program;
};

// What one channel's sequence produced, for the caller to report.
struct PostrunOutputs {
  std::string data_path;     // saved chromatogram; empty when not saved
  std::string results_path;  // written results file
  std::string log_path;      // appended results log
};

struct PostrunContext {
  PostrunContext(ChannelTable& channels, ControlFile& method, Host& host,
                 ChromatogramContext& chromatograms, ResultsContext& results)
      : channels(channels),
        method(method),
        host(host),
        chromatograms(chromatograms),
        results(results) {}
  PostrunContext(const PostrunContext&) = delete;
  PostrunContext& operator=(const PostrunContext&) = delete;

  ChannelTable& channels;
  ControlFile& method;
  Host& host;
  ChromatogramContext& chromatograms;
  ResultsContext& results;
  IntegrationContext integration;
  const SettingsFile* settings = nullptr;           // [File] SetReadOnly
  const CalibrationContext* calibration = nullptr;  // recalibration and QC; null: skipped
  std::function<int64_t()> run_clock;               // unset: 0
  std::function<bool()> queue_running;              // unset: false
  std::function<bool()> queue_reprocessing;         // unset: false
  std::string last_files_path = "LASTFILE.KVO";
  // Where results files of e-mails that could not be sent are kept.
  std::string failed_email_dir;
  PostrunHooks hooks;

  std::array<PostrunOutputs, kChannelCount> outputs;
  // A sequence asked for while another one runs waits for it here.
  bool in_sequence = false;
  // A post-run command QUIT has asked the program to end.
  bool quit_requested = false;
  std::deque<int> waiting;
};

// The sequence for one channel. Does nothing unless the channel is acquiring
// or it is channel 1 while the queue reprocesses stored runs. Asked for
// while another sequence runs, it runs right after that one ends.
void RunPostrun(PostrunContext& ctx, int channel);

// The sequence for every channel of the group, in channel order.
void RunGroupPostrun(PostrunContext& ctx, int group);

// The keyboard command that runs the sequence again on all six channels:
// each is treated as acquiring and the program as unattended while it runs.
void RunPostrunAllChannels(PostrunContext& ctx);

// The run-start naming of one channel outside queue mode: the list entry,
// the counted-up name, and never an existing file under protection.
void AssignRunFileName(PostrunContext& ctx, int channel, int run_counter);

// Every tick without a queue: restarts the group of each acquiring, idle
// channel set to cycle once its wait has passed, unless any channel is
// still in its post-run sequence.
void CheckCycles(AcquisitionContext& acquisition);

// Copies the run of one channel into another (samples, rate, length and
// run times) and integrates it there with that channel's settings. False
// when the target is the source, out of range, or running its own run.
bool CopyRunToChannel(ChannelTable& channels, int from_channel, int to_channel,
                      const IntegrationContext& integration, Host& host);

// Wires the sequence, the naming, the restarts and the datalogger's results
// save into the acquisition hooks.
void InstallPostrunHooks(AcquisitionContext& acquisition, PostrunContext& postrun);

}  // namespace corv
