/*
 * Checks QC entries on their way from a posting to the calibration file and back. ParseQcLine and
 * FormatQcLine are tested on single text lines. PostQc is then run on a fixture channel, where it
 * puts a new entry at the front of each component's history and writes the component's calibration
 * file. The tests read that file into a fresh row to compare it with the history in memory.
 */
#include "quant/QcTracking.h"

#include <gtest/gtest.h>

#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "quant/CalibrationFile.h"
#include "tests/quant/QuantFixture.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Each line that can be read is formatted again, so the expected text shows what survives: six
// decimals, cut texts, both quoted fields and a CRLF at the end.
TEST(QcLineTest, ReadAndWrittenBack) {
  struct Case {
    const char* what;
    std::string line;
    bool read;
    std::string written;  // "" when it reads as the line itself
  };
  const Case cases[] = {
      {"level and order are held one less", "QC=1.5,2.25,3,2,1,1700000000,13560.5,\"c\",\"b\"",
       true, "QC=1.500000,2.250000,3,2,1,1700000000,13560.500000,\"c\",\"b\"\r\n"},
      {"seven numbers are enough", "QC=1,2,1,0,1,6,7\r\n", true,
       "QC=1.000000,2.000000,1,0,1,6,7.000000,\"\",\"\"\r\n"},
      {"six are not", "QC=1,2,1,0,1,6", false, ""},
      {"a letter where a number belongs", "QC=1,x,1,0,1,6,7", false, ""},
      {"an empty comment keeps the batch", "QC=1,2,1,0,1,6,7,\"\",\"B9\"", true,
       "QC=1.000000,2.000000,1,0,1,6,7.000000,\"\",\"B9\"\r\n"},
      {"long texts are cut to 49 and 13 characters",
       "QC=1,2,1,0,1,6,7,\"" + std::string(60, 'c') + "\",\"" + std::string(20, 'b') + "\"", true,
       "QC=1.000000,2.000000,1,0,1,6,7.000000,\"" + std::string(49, 'c') + "\",\"" +
           std::string(13, 'b') + "\"\r\n"},
      {"a missing closing quote ends at the line end", "QC=1,2,1,0,1,6,7,\"open\r\n", true,
       "QC=1.000000,2.000000,1,0,1,6,7.000000,\"open\",\"\"\r\n"},
      {"a lone CR ends the text and the line", "QC=1,2,1,0,1,6,7,\"ab\rcd\",\"x\"", true,
       "QC=1.000000,2.000000,1,0,1,6,7.000000,\"ab\",\"\"\r\n"},
      {"a negative time keeps its 32 bits", "QC=1,2,1,0,1,-1294967296,7", true,
       "QC=1.000000,2.000000,1,0,1,-1294967296,7.000000,\"\",\"\"\r\n"},
      {"not a QC line", "POINT=1,2", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QcEntry e;
    ASSERT_EQ(ParseQcLine(c.line, e), c.read);
    if (c.read) {
      EXPECT_EQ(FormatQcLine(e), c.written);
    }
  }
  QcEntry e;
  // After the two leading values the fields are level, type, order and time, so type comes before
  // order. Level 3 is held as 2 and order 1 as 0, while type stays 2. The time is taken as
  // unsigned 32 bits: 4294967296 − 1294967296 = 3000000000.
  ASSERT_TRUE(ParseQcLine("QC=1,2,3,2,1,-1294967296,7", e));
  EXPECT_EQ(e.level, 2);
  EXPECT_EQ(e.order, 0);
  EXPECT_EQ(e.type, 2);
  EXPECT_EQ(e.time, 3000000000);
}

TEST(QcLineTest, TextsStayOnTheLineAndInTheirQuotes) {
  QcEntry e;
  e.comment = "say \"hi\"\r\nnext";
  e.batch = "a\"b";
  // Double quotes turn into single ones and the text stops at the line break, since either would
  // otherwise end the field early when the line is read back.
  const std::string line = FormatQcLine(e);
  EXPECT_EQ(line, "QC=0.000000,0.000000,1,0,1,0,0.000000,\"say 'hi'\",\"a'b\"\r\n");
  QcEntry back;
  ASSERT_TRUE(ParseQcLine(line, back));
  EXPECT_EQ(back.comment, "say 'hi'");
  EXPECT_EQ(back.batch, "a'b");
}

// The context is built from the members above it, so it must stay declared last. Its clock
// function reads the clock member at each call, which lets a test set the time of the next posting
// by assignment.
struct PostQcTest : ::testing::Test {
  test::TempDir dir;
  test::QuantFixture f;
  HeadlessHost host;
  int64_t clock = 1000;
  CalibrationContext ctx{
      .quant = f.ctx, .host = host, .default_dir = dir.path(), .now = [this] { return clock; }};
};

TEST_F(PostQcTest, OneEntryPerComponentDetectedOrNot) {
  ComponentEntry& found = f.AddRow(1, 1000, 3000);
  found.calibration_file = "FOUND.CAL";
  ComponentEntry& missing = f.AddRow(2, 5000, 6000);
  missing.calibration_file = "MISSING.CAL";
  ComponentEntry& unnamed = f.AddRow(3, 7000, 8000);
  PeakRecord& excluded = f.AddPeak(70, 99, &found);
  // This peak comes first in the list but has no value, so the posting must take the one at sample
  // 120.
  excluded.quant_area = NO_VALUE;
  PeakRecord& p = f.AddPeak(120, 250, &found);
  p.amount = -1;  // no result: posted as 0
  f.ch().qc_batch = "BATCH-0123456789";

  EXPECT_EQ(PostQc(ctx, f.ch(), 1, 2, kQcSpike, "first"), 3);
  const QcEntry& a = found.calibration.qc_history.front();
  EXPECT_EQ(a.area, 250);
  EXPECT_EQ(a.amount, 0);
  EXPECT_EQ(a.retention, 2000);  // sample 120 at 1 Hz
  EXPECT_EQ(a.level, 1);
  EXPECT_EQ(a.order, 2);
  EXPECT_EQ(a.type, kQcSpike);
  EXPECT_EQ(a.time, 1000);
  EXPECT_EQ(a.comment, "first");
  EXPECT_EQ(a.batch, "BATCH-0123456");
  const QcEntry& m = missing.calibration.qc_history.front();
  EXPECT_EQ(m.area, 0);
  EXPECT_EQ(m.amount, 0);
  EXPECT_EQ(m.retention, 0);
  // A row without a calibration file still gets its entry in memory.
  EXPECT_EQ(unnamed.calibration.qc_history.size(), 1u);
  EXPECT_TRUE(FileExists(dir.File("FOUND.CAL")));
  EXPECT_TRUE(FileExists(dir.File("MISSING.CAL")));

  // A second posting comes first, in memory and in the file.
  p.amount = 7.5;
  clock = 2000;
  PostQc(ctx, f.ch(), 0, 0, kQcBlank, "second");
  EXPECT_EQ(found.calibration.qc_history.size(), 2u);
  EXPECT_EQ(found.calibration.qc_history.front().comment, "second");
  // A fresh row that knows only the file name shows that the entries come from the file.
  ComponentEntry back;
  back.calibration_file = "FOUND.CAL";
  ASSERT_TRUE(ReadCalibrationFile(ctx, back, nullptr, ""));
  ASSERT_EQ(back.calibration.qc_history.size(), 2u);
  EXPECT_EQ(back.calibration.qc_history.front().comment, "second");
  EXPECT_EQ(back.calibration.qc_history.front().amount, 7.5);
  EXPECT_EQ(back.calibration.qc_history.back().time, 1000);
}

// The component has no peak, yet each call adds an entry. Orders 0 to 59 are posted and the file
// keeps 59 down to 9, which is 51 entries, while the history in memory is not cut.
TEST_F(PostQcTest, OnlyTheNewest51EntriesAreWritten) {
  ComponentEntry& c = f.AddRow(1, 1000, 3000);
  c.calibration_file = "H.CAL";
  for (int i = 0; i < 60; ++i) {
    clock = i;
    PostQc(ctx, f.ch(), 0, i, kQcSample, "");
  }
  EXPECT_EQ(c.calibration.qc_history.size(), 60u);
  ComponentEntry back;
  back.calibration_file = "H.CAL";
  ASSERT_TRUE(ReadCalibrationFile(ctx, back, nullptr, ""));
  ASSERT_EQ(back.calibration.qc_history.size(), 51u);
  EXPECT_EQ(back.calibration.qc_history.front().order, 59);
  EXPECT_EQ(back.calibration.qc_history.back().order, 9);
}

}  // namespace
}  // namespace corv
