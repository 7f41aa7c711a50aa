#pragma once
// What the integration engine needs from outside the channel record: the
// installation's settings, the results pass that identifies and quantitates
// peaks, and the host that shows "Out of memory".

#include <cstdint>

namespace corv {

class Host;
struct Channel;
struct ComponentEntry;
struct PeakRecord;

// Settings the engine reads; the caller takes them from the settings file
// ([Baseline] StayBelowData, [Baseline] Granularity) and the method
// (PROTECT RUN), so the engine itself never opens a file.
struct IntegrationOptions {
  bool stay_below_data = true;  // run the stay-below-data pass after each pass
  int granularity = 1;          // stride of that pass in samples; below 1 counts as 1
  bool protect_run = false;     // integrate nothing while the channel is running
};

// The component work that follows integration: identification, quantitation,
// peak rules and percentages, time-slice components. The engine calls each
// operation exactly where a peak record is made or the results are rebuilt;
// every default does nothing, so the engine runs (and is tested) without a
// component table. The quantitation code derives from this class; an
// implementation that needs other channels (spike channel) keeps its own
// reference to the channel table and finds the channel by `Channel::index`.
class ResultsPass {
 public:
  virtual ~ResultsPass() = default;

  // The component whose retention window holds `apex` (a sample index), or
  // null. Time-slice components take no part. Called by MakePeak.
  virtual const ComponentEntry* Identify(const Channel& /*channel*/, int32_t /*apex*/) {
    return nullptr;
  }
  // Fills the quantitation fields of `record`. Called by MakePeak for each
  // record it makes or finds, and by BuildPeakResults for every record with a
  // component after merging.
  virtual void Quantitate(Channel& /*channel*/, PeakRecord& /*record*/) {}
  // Adds one record per time-slice component whose window has been integrated.
  virtual void AddTimeSliceRecords(Channel& /*channel*/) {}
  // Applies the component peak rules, then area and normalised percentages.
  virtual void ComputePercentages(Channel& /*channel*/) {}
};

struct IntegrationContext {
  IntegrationOptions options;
  ResultsPass* results = nullptr;  // null: the do-nothing results pass
  Host* host = nullptr;            // null: allocation failures are not shown

  ResultsPass& results_pass() const;
  // Shows "Out of memory" (the point or record that failed is left out).
  void ReportOutOfMemory() const;
};

}  // namespace corv
