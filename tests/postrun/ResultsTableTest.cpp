// The results table the window and the report share: headings, widths,
// cells, the totals line, and the table as text for other programs.

#include "postrun/ResultsTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/IntegrationPoint.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "postrun/ResultsCommands.h"
#include "quant/ResultColumn.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

// Channel 1 at 1 Hz: Methane (10, amount 2), Ethane (30, amount exactly at
// the MDL limit of 1), an unknown peak (60), and Propane not detected.
class ResultsTableTest : public ::testing::Test {
 protected:
  ResultsTableTest() : results{channels, method, host, {}} {
    results.measure.settings.mdl_limit = 1.0;
    Channel& c = channels[0];
    c.rate_hz = 1;
    c.norm_area_adjustment = 0.5;
    ComponentEntry* methane = Component("Methane", 1);
    ComponentEntry* ethane = Component("Ethane", 2);
    Component("Propane", 3)->expected = 4000;
    AddPeak(60, 10, methane, 2.0);
    AddPeak(120, 30, ethane, 1.0);
    AddPeak(180, 60, nullptr, -1);
    method.reports[0].undetected_components = 1;
    LoadReportPrecision(method.reports, nullptr);
  }

  ComponentEntry* Component(const char* name, int number) {
    ComponentEntry& e = channels[0].components.emplace_back();
    e.name = name;
    e.number = number;
    return &e;
  }

  void AddPeak(int apex, double area, const ComponentEntry* component, double amount) {
    PeakRecord r;
    r.apex = apex;
    r.raw_area = r.area = r.quant_area = area;
    r.component = component;
    r.measure = r.amount = amount;
    channels[0].peak_results.Insert(r);
  }

  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  ResultsContext results;
};

TEST_F(ResultsTableTest, TotalsFollowTheColumnsRules) {
  const std::vector<ResultRow> rows = TableRows(results, 0);
  ASSERT_EQ(rows.size(), 4u);  // three peaks and the undetected component
  struct Case {
    int column;
    std::optional<double> total;
  };
  const Case cases[] = {
      {kColNumber, 3},           // rows with a peak
      {kColArea, 100},           //
      {kColAreaMicro, 100000},   // areas × 1000
      {kColAreaPercent, 100},    //
      {kColNormPercent, 50},     // the channel's adjustment × 100
      {kColExternal, 3},         // at or above the MDL limit: 2 + 1
      {kColInternal, 3},         //
      {kColInternalWithout, 2},  // above it only
      {kColCalc1, 0},            // no expressions: nothing to add
      {kColRetention, std::nullopt},
      {kColHeight, std::nullopt},
      {kColShift, std::nullopt},
      {kColComponent, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> total = ColumnTotal(results, 0, c.column, rows);
    ASSERT_EQ(total.has_value(), c.total.has_value()) << c.column;
    if (total) {
      EXPECT_DOUBLE_EQ(*total, *c.total) << c.column;
    }
  }
}

TEST_F(ResultsTableTest, TotalCellUsesTheDecimalsAndTheSeparatorAndIsEmptyWithoutTotal) {
  results.decimal_separator = ",";
  const std::vector<ResultRow> rows = TableRows(results, 0);
  EXPECT_EQ(TotalCell(results, 0, kColArea, rows, 2), "100,00");
  EXPECT_EQ(TotalCell(results, 0, kColNumber, rows, 0), "3");
  EXPECT_EQ(TotalCell(results, 0, kColRetention, rows, 3), "");
  // An empty table still totals: Number 0, Area % 100.
  EXPECT_EQ(TotalCell(results, 0, kColNumber, {}, 0), "0");
  EXPECT_EQ(TotalCell(results, 0, kColAreaPercent, {}, 2), "100,00");
}

TEST_F(ResultsTableTest, ColumnsTakeTitlesWidenForLongHeadingsAndAlignNumbersRight) {
  ReportSettings& report = method.reports[0];
  report.report_fields = {kColComponent, kColArea, kColShift, kColCarrier};
  report.column_titles[kColArea] = "Peak area in microvolt seconds";
  channels[0].temperature_type = 2;  // gradient: column 33 is the mobile phase
  const std::vector<TableColumn> columns = TableColumns(results, 0);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].width, ResultColumnAt(kColComponent)->width);
  EXPECT_FALSE(columns[0].right_aligned);
  EXPECT_EQ(columns[1].heading, "Peak area in microvolt seconds");
  EXPECT_EQ(columns[1].width, 31);  // the heading and one
  EXPECT_TRUE(columns[1].right_aligned);
  EXPECT_EQ(columns[3].heading, "Mob. Phase");
  report.report_fields.clear();
  EXPECT_TRUE(TableColumns(results, 0).empty());
}

TEST_F(ResultsTableTest, NegativeValuesShowTheMdlNameUnlessTheColumnIsSigned) {
  method.overall.mdl_limit_name = "<MDL";
  Channel& c = channels[0];
  c.unretained = 2000;  // the peak at 1 minute comes before the unretained time
  PeakRecord r;
  r.apex = 60;
  r.raw_area = r.area = r.quant_area = -5;
  const ResultRow row{&r, nullptr};
  EXPECT_EQ(TableCell(results, kColArea, row, c, 2), "<MDL");
  EXPECT_EQ(TableCell(results, kColCapFactor, row, c, 2), "-0.50");
}

TEST_F(ResultsTableTest, TableTextHasHeadingsRowsByLineFeedAndSpareLines) {
  method.reports[0].report_fields = {kColComponent, kColArea};
  LoadReportPrecision(method.reports, nullptr);
  method.reports[0].decimals[kColArea] = 1;
  const std::vector<ResultRow> rows = TableRows(results, 0);
  EXPECT_EQ(ResultsTableText(results, 0, rows, 2),
            "Component\tArea\nMethane\t10.0\nEthane\t30.0\n(unknown)\t60.0\nPropane\t0.0\r\n\r\n");
  method.reports[0].report_fields.clear();
  EXPECT_EQ(ResultsTableText(results, 0, {}, 0), "");
}

}  // namespace
}  // namespace corv::test
