#pragma once
// The open, save and save-as commands for the current channel's
// chromatogram. The file dialog is the program's: these functions say what
// it proposes and act on what the user chose.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/ChromatogramFile.h"
#include "method/OverallSettings.h"

namespace corv {

struct ChromatogramDialogRequest {
  bool save = false;
  std::string title;        // message 100 or 101
  std::string initial_dir;  // the data directory
  std::string proposed_name;
  int channel = 0;                   // 0..5
  bool ascii = false;                // preselects the filter
  bool include_calibration = false;  // load or save calibration with the data
  bool grouping = false;             // save only: ASCII SAVE GROUPING
  int group_size = 10;               // save only: ASCII SAVE GROUP SIZE
  bool timestamp = false;            // save only: ASCII SAVE TIMESTAMP
  // Each channel's default name: choosing a channel proposes its name.
  std::array<std::string, kChannelCount> channel_names;
};

// What the user confirmed; the dialog's extra panel comes back with it.
struct ChromatogramDialogReply {
  std::string path;
  int channel = 0;
  bool ascii = false;
  bool include_calibration = false;
  bool grouping = false;
  int group_size = 10;
  bool timestamp = false;
};

// Empty when the user cancelled.
using ChromatogramDialog =
    std::function<std::optional<ChromatogramDialogReply>(const ChromatogramDialogRequest&)>;

struct ChromatogramCommandContext {
  ChromatogramContext& chromatograms;
  OverallSettings& overall;
  ChromatogramDialog dialog;
};

// Open: the chosen channel becomes current and the file is read unless the
// channel is running ("Run in progress on this channel"). Only a file that
// was read changes anything: it becomes the channel's data file, and the
// ASCII flag follows the chosen file type. True when a file was read.
bool OpenChromatogramCommand(ChromatogramCommandContext& ctx);

// Save (`always_ask` false) asks for a name only when the default name is
// unusable; save-as always asks. A chosen file that exists is overwritten
// only after "%s already exists - overwrite?". True when written.
bool SaveChromatogramCommand(ChromatogramCommandContext& ctx, bool always_ask);

// The default name cannot be saved under: empty, a folder, or a pattern.
bool UnusableChromatogramName(const std::string& name);

}  // namespace corv
