#pragma once
// Small builders for quantitation tests: six channels at 1 Hz (an apex at
// sample 3k lies at 50k milli-minutes), rows and peak records made by hand.

#include <memory>
#include <string>
#include <vector>

#include "core/Channel.h"
#include "quant/ComponentTable.h"
#include "quant/QuantContext.h"

namespace corv::test {

struct QuantFixture {
  std::unique_ptr<ChannelTable> table = std::make_unique<ChannelTable>();
  QuantContext ctx{table.get(), nullptr};

  Channel& ch(int i = 0) { return (*table)[i]; }

  ComponentEntry& AddRow(int number, double start, double end, int rule = kLargestPeak,
                         int channel = 0) {
    ComponentEntry row;
    row.number = number;
    row.name = std::to_string(number);
    row.window_start = start;
    row.window_end = end;
    row.peak_rule = rule;
    return InsertComponent(ch(channel), row);
  }

  PeakRecord& AddPeak(int apex, double raw_area, const ComponentEntry* component = nullptr,
                      int channel = 0) {
    PeakRecord r;
    r.apex = apex;
    r.raw_area = r.area = r.quant_area = raw_area;
    r.component = component;
    return ch(channel).peak_results.Insert(r);
  }

  std::vector<PeakRecord*> Peaks(int channel = 0) {
    std::vector<PeakRecord*> out;
    for (PeakRecord& r : ch(channel).peak_results) out.push_back(&r);
    return out;
  }
};

// A curve that is a straight line through the origin: amount = slope × response.
class LinearCurves : public CurveLookup {
 public:
  explicit LinearCurves(double slope) : slope_(slope) {}
  double Amount(const ComponentEntry& /*component*/, double response) const override {
    return slope_ * response;
  }

 private:
  double slope_;
};

}  // namespace corv::test
