/*
 * Lets engine code use a context whose results pass or host is null without testing either pointer
 * itself.
 */
#include "integration/IntegrationContext.h"

#include "core/Messages.h"
#include "platform/Host.h"

namespace corv {

ResultsPass& IntegrationContext::results_pass() const {
  static ResultsPass none;
  return results != nullptr ? *results : none;
}

void IntegrationContext::ReportOutOfMemory() const {
  if (host != nullptr) host->Warn(Message(msg::kOutOfMemory));
}

}  // namespace corv
