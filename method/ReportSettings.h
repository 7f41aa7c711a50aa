#pragma once
// One channel's report layout: which sections and columns a printed report,
// the results file and the results window show, and in which fonts. The
// control file carries every member except `decimals`, which start-up fills
// from the results columns and the settings file's [Precision] section.

#include <array>
#include <cstdint>

#include "core/Text.h"
#include "method/ControlValues.h"

namespace corv {

inline constexpr int kReportHeaderItems = 21;

struct ReportSettings {
  int32_t copies = 1;
  int32_t print_header = 0;
  std::array<int32_t, kReportHeaderItems> header_fields{};
  int32_t header_temp_list = 0;
  int32_t header_event_list = 0;
  int32_t header_comp_list = 0;
  LogicalFont header_font;

  int32_t print_chrom = 0;
  LogicalFont chrom_font;  // the scale line
  FieldList left_fields;
  FieldList peak_fields;
  FieldList right_fields;
  LogicalFont left_font;
  LogicalFont peak_font;
  LogicalFont right_font;

  int32_t print_report = 0;
  int32_t recognized_only = 0;
  int32_t printed_peaks_only = 0;
  int32_t undetected_components = 0;
  FieldList report_fields;
  int32_t report_new_page = 0;
  int32_t report_margin = 0;
  LogicalFont report_font;

  // Confirmation and QC reports.
  int32_t conf_report = 0;
  int32_t conf_channel = 0;  // 0..5; the file holds 1..6
  FieldList conf_fields;
  int32_t qc_report = 0;
  FieldList qc_fields;

  double print_min = 0;     // millivolts
  double print_max = 0;     // millivolts
  int32_t print_start = 0;  // milli-minutes
  int32_t print_stop = 0;   // milli-minutes
  double chart_speed = 0;   // inches per minute; 0 or less prints as 1
  int32_t use_screen_limits = 0;
  int32_t retention_windows = 0;

  // Decimals of each results column; -1 until start-up sets them.
  std::array<int32_t, kResultColumnCount> decimals = [] {
    std::array<int32_t, kResultColumnCount> d{};
    d.fill(-1);
    return d;
  }();
  // A non-empty title replaces the column's heading.
  std::array<FixedText<51>, kResultColumnCount> column_titles;
};

}  // namespace corv
