#pragma once
// The results window's file commands without the window: saving the results
// file where the user says, and the channel's results log (where it lies,
// its text for the clipboard, clearing it).

#include <functional>
#include <optional>
#include <string>

#include "postrun/ResultsFile.h"

namespace corv {

namespace msg {
inline constexpr int kEndMarker = 15;  // "<end>"
inline constexpr int kSureClearResultsLog =
    319;                                       // "Are you sure you want to clear the results log?"
inline constexpr int kSaveResultsFile = 9350;  // "Save results file"
inline constexpr int kResultsFilter = 9351;    // "Results files(*.RES)"
}  // namespace msg

// Puts the texts above into the string table; safe to call more than once.
void RegisterResultsCommandTexts();

// What the save dialog is opened with.
struct ResultsFileRequest {
  std::string title;     // "Save results file"
  std::string filter;    // "Results files(*.RES)"
  std::string dir;       // the data directory
  std::string proposed;  // the data file with "RES" for its extension
};
// The chosen path; empty when cancelled.
using ResultsFileAsker = std::function<std::string(const ResultsFileRequest& request)>;

// The request for the channel: its data file with "RES" in the data directory.
ResultsFileRequest SaveResultsRequest(const ResultsContext& ctx, int channel);

// Save results file: asks for the path, asks "%s already exists -
// overwrite?" before replacing a file, and writes it in `form`. False when
// cancelled, declined or not written.
bool SaveResultsFileCommand(const ResultsContext& ctx, int channel, const ResultsFileAsker& ask,
                            ResultsForm form);

// The channel's results log: its log file name in the data directory; empty
// when the channel names none.
std::string ResultsLogPath(const ResultsContext& ctx, int channel);

// The whole log followed by `spare_lines` CR LF pairs (its byte-order mark
// left out); nothing when it cannot be read.
std::optional<std::string> ResultsLogText(const std::string& path, int spare_lines);

// After question 319 answered Yes, deletes the channel's results log. A log
// that does not exist is no error; a deletion that fails is shown with the
// path. True when the log is gone.
bool ClearResultsLog(const ResultsContext& ctx, int channel);

}  // namespace corv
