#pragma once
// Results files written by the results-file writer itself, for the
// importer's tests: a run on channel 1 with its header texts and as many
// identified peaks as asked for.

#include <string>
#include <vector>

#include "core/Channel.h"
#include "method/ControlFile.h"
#include "platform/HeadlessHost.h"
#include "postrun/ResultsFile.h"

namespace corv::test {

struct FixtureRun {
  std::string sample = "Sample A";
  std::string qc_batch = "QC-7";
  std::string data_file = "C:\\RUNS\\RUN1.CHR";
  int peaks = 3;
  ResultsForm form = ResultsForm::Unattended;  // AsHost: the attended form, no "<PEAKS>"
};

// Writes `run` as the results file at `path`; false when the writer failed.
inline bool WriteFixtureResults(const std::string& path, const FixtureRun& run = {}) {
  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  ResultsContext ctx{channels, method, host, MeasureContext{}};
  Channel& c = channels[0];
  c.rate_hz = 1;
  c.run_month = 3, c.run_day = 5, c.run_year = 2026;
  c.run_hour = 7, c.run_minute = 8, c.run_second = 9;
  c.lab_name = "North Lab";
  c.instrument = "GC-1";
  c.data_file = run.data_file;
  c.sample_name = run.sample;
  c.operator_name = "Ann";
  c.qc_batch = run.qc_batch;
  method.current_control_file = "GAS.CON";
  for (int i = 0; i < run.peaks; ++i) {
    ComponentEntry& component = c.components.emplace_back();
    component.name = "Comp " + std::to_string(i + 1);
    component.number = i + 1;
    component.units = "ppm";
  }
  int k = 0;
  for (const ComponentEntry& component : c.components) {
    PeakRecord r;
    r.apex = 60 * (k + 1);
    r.raw_area = r.area = r.quant_area = 10.0 * (k + 1);
    r.height = 100 * (k + 1);
    r.component = &component;
    r.measure = r.amount = 1.5 * (k + 1);
    c.peak_results.Insert(r);
    ++k;
  }
  LoadReportPrecision(method.reports, nullptr);
  return WriteResultsFile(ctx, 0, path, run.form);
}

}  // namespace corv::test
