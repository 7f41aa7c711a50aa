#pragma once
// The component work of the integration's results pass: identification,
// quantitation, time-slice records, peak rules and percentages, done by this
// library for the engine that builds the peak records.
//
// ResultsPass is defined entirely in its header, so this library needs the
// integration header but not its library.

#include "core/Channel.h"
#include "integration/IntegrationContext.h"
#include "quant/QuantContext.h"

namespace corv {

class ComponentResultsPass : public ResultsPass {
 public:
  // `context` (the channel table and the curves) must outlive the pass.
  explicit ComponentResultsPass(const QuantContext& context) : context_(context) {}

  const ComponentEntry* Identify(const Channel& channel, int32_t apex) override;
  void Quantitate(Channel& channel, PeakRecord& record) override;
  void AddTimeSliceRecords(Channel& channel) override;
  void ComputePercentages(Channel& channel) override;

 private:
  QuantContext context_;
};

}  // namespace corv
