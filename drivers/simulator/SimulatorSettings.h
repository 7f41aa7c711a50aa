#pragma once
// The simulator's settings file (see README.md): where it logs, what fires
// the remote start, what makes it fail, and the signal of each channel.

#include <cstdint>
#include <string>
#include <vector>

#include "SignalModel.h"

namespace corv::sim {

struct SimulatorSettings {
  std::string log_path;             // calls are logged here when set
  std::string remote_start_file;    // a trigger file: remote start when it appears
  double remote_start_every_s = 0;  // > 0: a remote start of every group on this schedule
  std::string fail_file;            // read_data fails while this file exists
  bool fail_init = false;           // init fails (no hardware)
  uint64_t seed = 1;
  std::vector<ChannelModel> channels = DefaultChannels();
};

// The settings at `path`; the defaults for whatever the file lacks, and
// entirely when there is no file. Relative file names in it are taken from
// the file's own directory.
SimulatorSettings LoadSimulatorSettings(const std::string& path);

// CORV_SIMULATOR_SETTINGS when set; else "simulator.ini" in the installation's
// folder (CORV_INSTALLATION_DIR, set by the program) when there is one; else
// "simulator.ini" beside `library_path`.
std::string SimulatorSettingsPath(const std::string& library_path);

// "minutes:height:sigma[:tail]" items separated by ",". Items that do
// not parse are skipped.
std::vector<Peak> ParsePeaks(const std::string& text);

}  // namespace corv::sim
