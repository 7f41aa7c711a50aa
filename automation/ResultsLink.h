#pragma once
// The live link other programs keep to a channel's results (a spreadsheet
// range that follows the results table): per channel the clients that asked
// to be told of changes, one data mode for all channels (0 the results
// table, 1 the results log, set by the last copy with link), and the text
// served for the item "Results".

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/Channel.h"

namespace corv {

struct ResultsContext;
class SettingsFile;

inline constexpr const char* kResultsItem = "Results";

class ResultsLink {
 public:
  ResultsLink(const ResultsContext& results, const SettingsFile& settings)
      : results_(results), settings_(settings) {}

  int data_mode() const { return data_mode_; }
  void set_data_mode(int mode) { data_mode_ = mode == 1 ? 1 : 0; }

  // The text of the current data mode for `channel` (0..5): the table with
  // [DDE] ResultSpareLines CR LF pairs, or the whole log with [DDE]
  // SpareLines pairs; nothing when the log cannot be read.
  std::optional<std::string> Text(int channel) const;

  // A client starts or stops being told of changes to `channel`. A client
  // that leaves the bus stops for every channel.
  void Advise(int channel, const std::string& client);
  void Unadvise(int channel, const std::string& client);
  void ClientGone(const std::string& client);
  bool AnyAdvise() const;
  bool Advised(int channel) const;

  // The channel's data changed: `changed` is called when a client listens.
  void Update(int channel);

  std::function<void(int channel)> changed;
  // An advise loop started or ended (the results window's marker).
  std::function<void()> advise_changed;

 private:
  const ResultsContext& results_;
  const SettingsFile& settings_;
  int data_mode_ = 0;
  std::array<std::set<std::string>, kChannelCount> clients_;
};

}  // namespace corv
