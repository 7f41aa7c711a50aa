/*
 * Works out area and quant_area of a channel's peak records from raw_area, which stays untouched
 * on existing records. NO_VALUE marks a record whose area went to another one. The component rules
 * run before the same-number sums, which add up what those rules left, and both run before the
 * total-rule windows, which add to a finished area and quantitate again. Records are held by
 * pointer and iterator into a std::list, which an insertion leaves valid.
 */
#include "quant/PeakRules.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "quant/Identification.h"
#include "quant/Quantitation.h"

namespace corv {

namespace {

using RecordList = std::list<PeakRecord>;

void SetArea(PeakRecord& r, double area) {
  r.area = r.quant_area = area;
}

// Drops the areas of an earlier run, so that repeating ApplyPeakRules does not add sums to sums.
void ResetAreas(RecordList& records) {
  for (PeakRecord& r : records) {
    SetArea(r, r.raw_area);
    r.spike_subtracted = 0;
  }
}

std::vector<PeakRecord*> RecordsOf(RecordList& records, const ComponentEntry* component) {
  std::vector<PeakRecord*> out;
  for (PeakRecord& r : records) {
    if (r.component == component) out.push_back(&r);
  }
  return out;
}

// The record that keeps its area under `rule`, or null when every record does.
PeakRecord* Keeper(const std::vector<PeakRecord*>& group, int32_t rule) {
  // front, back and max_element need a non-empty group, which holds because ApplyComponentRules
  // takes its components from the records themselves.
  switch (rule) {
    case kFirstPeak:
    case kTotalOfPeaks:
      return group.front();
    case kLastPeak:
      return group.back();
    case kLargestPeak:
      return *std::max_element(
          group.begin(), group.end(), [](const PeakRecord* a, const PeakRecord* b) {
            return a->raw_area < b->raw_area;  // max_element keeps the first of equals
          });
    default:
      return nullptr;
  }
}

void ApplyComponentRule(RecordList& records, const ComponentEntry* component) {
  const std::vector<PeakRecord*> group = RecordsOf(records, component);
  PeakRecord* keeper = Keeper(group, component->peak_rule);
  if (keeper == nullptr) return;
  double total = 0;
  // Raw areas 30, 50 and 20 under kTotalOfPeaks become 100, NO_VALUE and NO_VALUE. SetArea leaves
  // raw_area alone, so clearing a record does not disturb the total.
  for (PeakRecord* r : group) {
    total += r->raw_area;
    if (r != keeper) SetArea(*r, NO_VALUE);
  }
  if (component->peak_rule == kTotalOfPeaks) SetArea(*keeper, total);
}

void ApplyComponentRules(RecordList& records) {
  std::vector<const ComponentEntry*> seen;
  for (const PeakRecord& r : records) {
    if (r.component == nullptr) continue;
    // Compares entries, not numbers: rows that share a number each get their own rule here and are
    // joined later by SumSameNumber.
    if (std::find(seen.begin(), seen.end(), r.component) != seen.end()) continue;
    seen.push_back(r.component);
  }
  for (const ComponentEntry* c : seen) ApplyComponentRule(records, c);
}

// Numbers that more than one row of the table carries, in table order.
std::vector<int32_t> SharedNumbers(const std::list<ComponentEntry>& rows) {
  std::vector<int32_t> shared;
  // Rows numbered 3, 5, 3, 3 give a single 3, so its records are summed once.
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    const int32_t n = it->number;
    if (std::find(shared.begin(), shared.end(), n) != shared.end()) continue;
    const bool again = std::any_of(std::next(it), rows.end(),
                                   [n](const ComponentEntry& r) { return r.number == n; });
    if (again) shared.push_back(n);
  }
  return shared;
}

void SumSameNumber(RecordList& records, int32_t number) {
  PeakRecord* first = nullptr;
  double sum = 0;
  for (PeakRecord& r : records) {
    if (r.merged || r.component == nullptr || r.component->number != number) continue;
    if (IsNoValue(r.quant_area)) continue;
    sum += r.quant_area;
    if (first == nullptr) {
      first = &r;
    } else {
      SetArea(r, NO_VALUE);
    }
  }
  if (first != nullptr) SetArea(*first, sum);
}

void ApplySameNumberSums(Channel& channel) {
  for (int32_t n : SharedNumbers(channel.components))
    SumSameNumber(channel.peak_results.records(), n);
}

void ApplyTotalRuleWindow(const QuantContext& ctx, Channel& channel, const ComponentEntry& row) {
  RecordList& records = channel.peak_results.records();
  PeakRecord* own = nullptr;
  RecordList::iterator first_other = records.end();
  double sum = 0;
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->merged) continue;
    if (it->component == &row) {
      if (own == nullptr) own = &*it;
      continue;
    }
    if (Identify(ctx, channel, it->apex, /*only_total_rule=*/true, /*include_time_slice=*/true) !=
        &row)
      continue;
    // Adds raw_area, so a peak counts here even when an earlier rule set its area to NO_VALUE.
    sum += it->raw_area;
    if (first_other == records.end()) first_other = it;
  }
  if (first_other == records.end() || !(sum > 0)) return;
  if (own != nullptr) {
    if (IsNoValue(own->area)) return;
    // Quantitate may derive quant_area from area again to subtract a spike, so the sum has to go
    // into both.
    own->area += sum;
    own->quant_area += sum;
    Quantitate(ctx, *own, channel);
    return;
  }
  PeakRecord copy = *first_other;
  // With raw_area 0 the made record adds nothing to later windows, and the next ApplyPeakRules
  // finds it as the row's own record, starting from 0.
  copy.raw_area = 0;
  SetArea(copy, sum);
  copy.component = &row;
  PeakRecord& made = *records.insert(first_other, copy);
  Quantitate(ctx, made, channel);
}

}  // namespace

void ApplyTotalRuleWindows(const QuantContext& ctx, Channel& channel) {
  for (const ComponentEntry& row : channel.components) {
    if (row.peak_rule == kTotalOfPeaks && row.time_slice == 0)
      ApplyTotalRuleWindow(ctx, channel, row);
  }
}

void ApplyPeakRules(const QuantContext& ctx, Channel& channel) {
  RecordList& records = channel.peak_results.records();
  ResetAreas(records);
  ApplyComponentRules(records);
  ApplySameNumberSums(channel);
  ApplyTotalRuleWindows(ctx, channel);
}

}  // namespace corv
