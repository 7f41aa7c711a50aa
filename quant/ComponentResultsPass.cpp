#include "quant/ComponentResultsPass.h"

#include "quant/Identification.h"
#include "quant/Percentages.h"
#include "quant/Quantitation.h"
#include "quant/TimeSlice.h"

namespace corv {

// Peaks the engine makes are named by ordinary windows only: total-rule
// windows widen in the peak rules, and time-slice rows make records of their own.
const ComponentEntry* ComponentResultsPass::Identify(const Channel& channel, int32_t apex) {
  return corv::Identify(context_, channel, apex, /*only_total_rule=*/false,
                        /*include_time_slice=*/false);
}

void ComponentResultsPass::Quantitate(Channel& channel, PeakRecord& record) {
  corv::Quantitate(context_, record, channel);
}

void ComponentResultsPass::AddTimeSliceRecords(Channel& channel) {
  corv::AddTimeSliceRecords(context_, channel);
}

void ComponentResultsPass::ComputePercentages(Channel& channel) {
  corv::ComputePercentages(context_, channel);
}

}  // namespace corv
