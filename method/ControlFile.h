#pragma once
// The control file (.CON): a complete method. Every setting of the six
// channels, the method-wide settings, each channel's report layout, the
// display colours, and the names of the per-channel files (programs, events,
// components). A tagged text file of TYPE "CONTROL" without a body; the keys
// and their order are in ControlFileKeys.h.
//
// Loading replaces the running configuration key by key: a key that is
// missing leaves a number as it was but empties a text (except the texts
// whose empty value keeps the current one), and a missing CHANNEL x ACTIVE
// makes the channel inactive. Passwords are never written to the file: they
// go to the credential store, filed under their key and server.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Channel.h"
#include "core/ChromatogramFile.h"
#include "method/OverallSettings.h"
#include "method/ReportSettings.h"

namespace corv {

class CredentialStore;
class Host;
class SettingsFile;

inline constexpr std::string_view kControlFileType = "CONTROL";
inline constexpr std::string_view kDefaultControlFile = "DEFAULT.CON";

// The method as the program holds it beside the six channels.
struct ControlFile {
  OverallSettings overall;
  std::array<ReportSettings, kChannelCount> reports;
  // The path of the last whole-file load: save-all saves under it, each
  // saved chromatogram records it, the FTP step reloads it.
  std::string current_control_file;
};

// What the subsystems above add to a load. Every hook may be empty.
struct ControlFileHooks {
  // Reads the component file `path` (already joined to the data directory)
  // into the channel's table; false when it could not be read. Unset: the
  // table is only emptied.
  std::function<bool(Channel& channel, const std::string& path)> read_components;
  // Empties the channel's component table (unset: the list is cleared).
  std::function<void(Channel& channel)> clear_components;
  // The colours changed: rebuild the display pens and brushes.
  std::function<void()> colors_changed;
  // After a whole-file load: the autosampler port setting, so that the link
  // can reopen when it differs from the open port.
  std::function<void(int port)> autosampler_port_loaded;
  // Closes and initialises the acquisition driver again with channel 1's
  // port and rate and the six active flags (a channel that acquires from
  // the previous one counting as inactive). True when it started.
  std::function<bool()> restart_acquisition;
};

// Everything a load or save works on. One per process, from the one thread.
struct ControlFileContext {
  ChannelTable& channels;
  ControlFile& method;
  Host& host;
  // [Ostrand] Model, [File] Thumbnail and [Run] IncrementalControlFilename
  // come from here; without one their defaults apply.
  const SettingsFile* settings = nullptr;
  // Where passwords are kept; without one they are not kept at all.
  CredentialStore* credentials = nullptr;
  // Names under this directory are written in the ".\" short form.
  std::string program_dir;
  // While a user is logged in the OPERATOR keys are not read.
  bool user_logged_in = false;
  // The folder that relative per-channel file names (and a relative DATA
  // FILE PATH) are read from; empty: the working directory, which is the
  // installation's for the program. The command-line tool sets the control
  // file's folder, so a method named by path from elsewhere reads its files
  // as the program started in that folder does.
  std::string channel_files_dir;
  ControlFileHooks hooks;
};

// Which channels a load takes. All six is a whole-file load; fewer is a
// per-channel load (see LoadControlFile).
using ChannelSelection = std::array<bool, kChannelCount>;
inline constexpr ChannelSelection kAllChannels{true, true, true, true, true, true};
ChannelSelection OnlyChannel(int channel);

struct ControlFileLoad {
  // Show "File %s not found" for a missing file (else ignore it silently).
  bool report_missing = true;
  ChannelSelection channels = kAllChannels;
  // False while the autosampler queue edits control files in batch: the
  // per-channel files are then not loaded.
  bool load_channel_files = true;
};

// Loads `path`. A whole-file load reads every key, derives the board model
// when the file has none, sets current_control_file, loads the per-channel
// files (programs, then events, then components), applies the active flags
// and reports the autosampler port. A per-channel load takes only the
// chosen channels' keys, report settings, files and active flags: the
// method-wide settings, colours, current_control_file and the rest stay.
// False (after the notice) when the file is missing or not a control file;
// nothing has changed then.
bool LoadControlFile(ControlFileContext& ctx, const std::string& path,
                     const ControlFileLoad& load = {});

// Writes the whole configuration to `path`. Passwords are filed in the
// credential store and written as empty values. False after the write-error
// notice; the previous file at `path` stays.
bool SaveControlFile(ControlFileContext& ctx, const std::string& path);

// The save command after its file dialog: an existing file is overwritten
// only when the user says yes to "%s already exists - overwrite?".
bool SaveControlFileAsked(ControlFileContext& ctx, const std::string& path);

// The partial reader applied before a run: a missing file is ignored, a
// wrong one after its notice; texts are taken only when not empty; the
// installation-bound keys (data path, hardware, ports, e-mail, printing
// choices, active flags, rates, trigger groups, file-name lists, column
// titles) are not read. Loads no per-channel files and leaves
// current_control_file, the active flags and the hardware alone.
bool LoadIncrementalControlFile(ControlFileContext& ctx, const std::string& path);

// What run start calls before every run: applies the file named by [Run]
// IncrementalControlFilename, when one is named. True when one was applied.
bool ApplyIncrementalControlFile(ControlFileContext& ctx);

// The load for the open command (after its dialog) and for the pipe
// request: a whole-file load reporting a missing file, then the driver is
// restarted; every channel's `acquiring` follows its `active` flag when the
// driver starts and is cleared when it does not. Redraws after a successful
// load. True when the file loaded and the driver started.
bool LoadControlFileByRequest(ControlFileContext& ctx, const std::string& path);

// Reloads one channel's program, event and component files (the queue does
// this for the channels of its group after loading a row's method).
void LoadChannelFiles(ControlFileContext& ctx, int channel);

// The hardware model when the file names none: [Ostrand] Model "U6", "S1",
// "U1", "S4" (any case), else by channel 1's port number: 5000 and above a
// U6, below 1000 an S4, otherwise a U1.
int32_t DeriveBoardModel(std::string_view model_name, int32_t port_number);

// The keys and values the file would hold, in file order from the TYPE line
// on, with passwords shown masked: what a listing of the method shows.
std::vector<std::pair<std::string, std::string>> ControlFileSettings(const ControlFileContext& ctx);

// The chromatogram file options the method sets.
void ApplyChromatogramOptions(const OverallSettings& overall, ChromatogramOptions& options);

}  // namespace corv
