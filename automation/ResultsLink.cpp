/*
 * Serves a channel's results as text and keeps, per channel, the set of clients to be told of
 * changes. Update passes a change on only for a channel with a client, and advise_changed fires
 * only when the link as a whole goes from no clients to some or back.
 */
#include "automation/ResultsLink.h"

#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "postrun/ResultsCommands.h"
#include "postrun/ResultsTable.h"

namespace corv {

std::optional<std::string> ResultsLink::Text(int channel) const {
  if (channel < 0 || channel >= kChannelCount) return std::nullopt;
  if (data_mode_ == 1)
    return ResultsLogText(ResultsLogPath(results_, channel),
                          settings_.Read(settings::kDdeSpareLines));
  return ResultsTableText(results_, channel, TableRows(results_, channel),
                          settings_.Read(settings::kDdeResultSpareLines));
}

void ResultsLink::Advise(int channel, const std::string& client) {
  if (channel < 0 || channel >= kChannelCount) return;
  const bool before = AnyAdvise();
  clients_[static_cast<size_t>(channel)].insert(client);
  // With no clients yet, a first one on channel 0 fires this; a second on channel 2 does not, nor
  // does a repeated request, which the set absorbs.
  if (before != AnyAdvise() && advise_changed) advise_changed();
}

void ResultsLink::Unadvise(int channel, const std::string& client) {
  if (channel < 0 || channel >= kChannelCount) return;
  const bool before = AnyAdvise();
  clients_[static_cast<size_t>(channel)].erase(client);
  if (before != AnyAdvise() && advise_changed) advise_changed();
}

void ResultsLink::ClientGone(const std::string& client) {
  const bool before = AnyAdvise();
  for (auto& set : clients_) set.erase(client);
  if (before != AnyAdvise() && advise_changed) advise_changed();
}

bool ResultsLink::AnyAdvise() const {
  for (const auto& set : clients_)
    if (!set.empty()) return true;
  return false;
}

bool ResultsLink::Advised(int channel) const {
  return channel >= 0 && channel < kChannelCount && !clients_[static_cast<size_t>(channel)].empty();
}

void ResultsLink::Update(int channel) {
  // Advised also checks the range, so any channel number may come in.
  if (Advised(channel) && changed) changed(channel);
}

}  // namespace corv
