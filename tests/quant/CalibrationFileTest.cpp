/*
 * Pins down the text format of a component's calibration and how it is read, found and written.
 * The tests fill a component, write it with WriteCalibrationFile or place the bytes by hand, read
 * it with ReadCalibrationFile, and compare fields, curve points or raw bytes. The file carries
 * tagged settings first and POINT and QC body lines after them; the fit itself is not stored, so
 * reading makes it again from the levels where it can. Failures are told apart by the return value
 * and by the messages the headless host collected. The later tests reach the same code through
 * component files and through a file that is already open.
 */
#include "quant/CalibrationFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "quant/CurveFit.h"
#include "quant/QcTracking.h"
#include "tests/quant/CalibrationFixture.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::Levels;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// A calibration with every field set to a value of its own.
ComponentCalibration FullCalibration() {
  ComponentCalibration cal = Levels({{1.5, 12}, {3, 25.25, 2}, {6, 49.5, 0}}, kFitLine);
  cal.levels[1].previous1 = 24.5;
  cal.levels[1].previous2 = 23.75;
  cal.history_use = 2;
  cal.descending = 1;
  cal.loglog = 1;
  cal.calib_time = 1700000000;
  // Expected values differ in each slot, so a swapped level and type cannot pass unnoticed: level
  // 2 with type 3 gives 23.5, level 0 with type 1 gives 1.5.
  for (int l = 0; l < kQcLevels; ++l)
    for (int t = 0; t < kQcSampleTypes; ++t) {
      cal.qc_expected[l][t] = 10 * l + t + 0.5;
      cal.qc_points_used[l][t] = 3 * l + t;
      for (int v = 0; v < kQcViews; ++v)
        cal.qc_limit_override[l][v][t] = {l + v + t + 0.25, 100.0 + l + v + t};
    }
  cal.qc_mdl = {0.125, 0.5, 20};
  QcEntry e;
  e.area = 123.5;
  e.amount = 4.25;
  e.level = 2;
  e.type = kQcSpike;
  e.order = 0;
  e.time = 1700000100;
  e.retention = 13560;
  e.comment = "spiked, twice";
  e.batch = "B-7";
  cal.qc_history.push_back(e);
  // The second entry reuses all the other fields of the first. Its empty comment stands just
  // before the batch in the QC line, which is where a reader that drops empty fields would go
  // wrong.
  e.level = 0;
  e.comment = "";
  cal.qc_history.push_back(e);
  return cal;
}

// The context is built from host and dir, so it has to be declared after them: members are
// initialised in declaration order.
struct CalibrationFileTest : ::testing::Test {
  TempDir dir;
  HeadlessHost host;
  CalibrationContext ctx{.quant = {}, .host = host, .default_dir = dir.path()};

  // With the bare name set here and an empty component file path in the calls, files land in
  // default_dir, the temporary directory.
  ComponentEntry Named(const std::string& name) {
    ComponentEntry c;
    c.calibration_file = name;
    return c;
  }
};

TEST_F(CalibrationFileTest, WritesEveryKeyInOrderAndTheBody) {
  ComponentEntry c = Named("A.CAL");
  c.calibration = Levels({{1.5, 12}}, kFitLeastSquaresOrigin);
  // The expected stamp follows from 3000000000 - 4294967296 = -1294967296.
  c.calibration.calib_time = 3000000000;  // past 2038: the low 32 bits, signed
  QcEntry e;
  // Level and order count from 0 in memory and from 1 in the file, so 2 and 4 are expected as 3
  // and 5 below, while type 3 and time 5 keep their values.
  e.area = 1, e.amount = 2, e.level = 2, e.type = 3, e.order = 4, e.time = 5, e.retention = 6.5;
  e.comment = "c";
  e.batch = "b";
  c.calibration.qc_history.push_back(e);
  // The POINT lines come from this fit. Its slope is 12 / 1.5 = 8, and the points lie 0.00001
  // above the round amounts: 0.00001 gives response 0.00008, and 1.50001 gives 12.00008. The
  // response is written first.
  ASSERT_TRUE(FitCurve(ctx, c, false));
  ASSERT_TRUE(WriteCalibrationFile(ctx, c, ""));
  const std::string bytes = ReadFileBytes(dir.File("A.CAL"));
  const std::string head =
      "\xEF\xBB\xBF<TYPE>=CALIBRATION\r\n"
      "<RECALIB METHOD>=7\r\n"
      "<CALIB HISTORY LEVEL>=0\r\n"
      "<CALIB DESCENDING>=0\r\n"
      "<CALIB TIMESTAMP>=-1294967296\r\n"
      "<CALIB LOGLOG>=0\r\n"
      "<CALIB LEVEL 1>=1.500000000,12.000000\r\n"
      "<CALIB LEVEL 2>=0.000000000,0.000000\r\n";
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  // Each piece is searched for from the end of the one before, which proves the order but lets
  // other lines stand between them. Pieces that end in a line break also fix the whole value.
  const std::string expected_order[] = {
      "<CALIB LEVEL 7>=",
      "<CALIB PREVIOUS LEVEL 1>=0.000000000,0.000000\r\n",
      "<CALIB WEIGHT 1>=1\r\n",
      "<CALIB WEIGHT 7>=1\r\n",
      "<QC LEVEL 1 BLANK>=0.000000\r\n",
      "<QC LEVEL 3 BLANK>=",
      "<QC LEVEL 1 SAMPLE>=",
      "<QC LEVEL 3 QCC>=",
      "<QC POINTS USED LEVEL 1 BLANK>=0\r\n",
      "<QC POINTS USED LEVEL 3 QCC>=0\r\n",
      "<QC LCL OVERRIDE LEVEL 1 VIEW 1 TYPE 1>=0.000000\r\n",
      "<QC UCL OVERRIDE LEVEL 1 VIEW 1 TYPE 1>=",
      "<QC UCL OVERRIDE LEVEL 3 VIEW 2 TYPE 4>=",
      "<QC MIN DET LEVEL>=0.000000\r\n",
      "<QC MIN QNT LEVEL>=",
      "<QC PRC QNT LIMIT>=0.000000\r\n",
      // Body lines are written with CR LF through the text-mode file.
      "POINT=0.000080,0.000010\r\r\n",
      "POINT=12.000080,1.500010\r\r\n",
      "QC=1.000000,2.000000,3,3,5,5,6.500000,\"c\",\"b\"\r\r\n",
  };
  size_t at = 0;
  for (const std::string& piece : expected_order) {
    const size_t found = bytes.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found + piece.size();
  }
  // The last piece must end the file, so nothing may follow the QC lines.
  EXPECT_EQ(at, bytes.size());
  // 5 settings, 21 level lines, 12 + 12 QC levels, 48 limits, 3 MDL values, the type.
  size_t tagged = 0;
  for (size_t p = bytes.find("\r\n<"); p != std::string::npos; p = bytes.find("\r\n<", p + 1))
    ++tagged;
  // The first tag follows the byte order mark and not a line break, hence the one added. The 21
  // level lines are 7 levels in three kinds, and the 48 limits are 3 levels × 2 views × 4 types ×
  // lower and upper.
  EXPECT_EQ(tagged + 1, 102u);
}

TEST_F(CalibrationFileTest, RoundTripKeepsEverything) {
  ComponentEntry c = Named("FULL.CAL");
  c.calibration = FullCalibration();
  ASSERT_TRUE(FitCurve(ctx, c, false));
  ASSERT_TRUE(WriteCalibrationFile(ctx, c, ""));

  ComponentEntry back = Named("FULL.CAL");
  // The target starts with other contents, so values left over from before would show. A reader
  // that only appended would end with three history entries instead of two.
  back.calibration = Levels({{9, 9}}, kFitPower);
  back.calibration.qc_history.emplace_back();
  ASSERT_TRUE(ReadCalibrationFile(ctx, back, nullptr, ""));
  const ComponentCalibration& a = c.calibration;
  const ComponentCalibration& b = back.calibration;
  for (int i = 0; i < kCalibrationLevels; ++i) {
    EXPECT_EQ(b.levels[i].amount, a.levels[i].amount) << i;
    EXPECT_EQ(b.levels[i].response, a.levels[i].response) << i;
    EXPECT_EQ(b.levels[i].previous1, a.levels[i].previous1) << i;
    EXPECT_EQ(b.levels[i].previous2, a.levels[i].previous2) << i;
    EXPECT_EQ(b.level_weight[i], a.level_weight[i]) << i;
  }
  EXPECT_EQ(b.fit_method, kFitLine);
  EXPECT_EQ(b.history_use, 2);
  EXPECT_EQ(b.descending, 1);
  EXPECT_EQ(b.loglog, 1);
  EXPECT_EQ(b.calib_time, 1700000000);
  EXPECT_EQ(b.qc_expected, a.qc_expected);
  EXPECT_EQ(b.qc_points_used, a.qc_points_used);
  for (int l = 0; l < kQcLevels; ++l)
    for (int v = 0; v < kQcViews; ++v)
      for (int t = 0; t < kQcSampleTypes; ++t) {
        EXPECT_EQ(b.qc_limit_override[l][v][t].lower, a.qc_limit_override[l][v][t].lower);
        EXPECT_EQ(b.qc_limit_override[l][v][t].upper, a.qc_limit_override[l][v][t].upper);
      }
  EXPECT_EQ(b.qc_mdl, a.qc_mdl);
  ASSERT_EQ(b.qc_history.size(), 2u);
  // Comparing the formatted lines covers the fields of an entry at once, to the precision the file
  // has.
  EXPECT_EQ(FormatQcLine(b.qc_history.front()), FormatQcLine(a.qc_history.front()));
  EXPECT_EQ(FormatQcLine(b.qc_history.back()), FormatQcLine(a.qc_history.back()));
  EXPECT_EQ(b.qc_history.back().batch, "B-7");  // after an empty comment
  // No key holds the formula, so an equal one shows that the levels were fitted again while
  // reading.
  EXPECT_EQ(b.fit.formula, a.fit.formula);
  ASSERT_EQ(b.curve.size(), a.curve.size());
  EXPECT_EQ(b.curve.back().x, a.curve.back().x);
  // Written again, the file is the same to the byte.
  ASSERT_TRUE(WriteCalibrationFile(ctx, c, ""));
  const std::string first = ReadFileBytes(dir.File("FULL.CAL"));
  back.calibration_file = "AGAIN.CAL";
  ASSERT_TRUE(WriteCalibrationFile(ctx, back, ""));
  EXPECT_EQ(ReadFileBytes(dir.File("AGAIN.CAL")), first);
}

TEST_F(CalibrationFileTest, ReadingClearsFirstAndKeepsTheSettingsClearingLeaves) {
  WriteFileBytes(dir.File("ONE.CAL"),
                 "<TYPE>=CALIBRATION\r\n<CALIB LEVEL 1>=2,10\r\n<CALIB LEVEL 2>=4\r\n");
  ComponentEntry c = Named("ONE.CAL");
  // Starting from a full calibration shows what reading resets when the file has no key for it:
  // previous1 goes from 24.5 to 0, for instance.
  c.calibration = FullCalibration();
  c.calibration.fit_method = kFitLeastSquaresOrigin;
  ASSERT_TRUE(ReadCalibrationFile(ctx, c, nullptr, ""));
  const ComponentCalibration& cal = c.calibration;
  EXPECT_EQ(cal.levels[0].amount, 2);
  EXPECT_EQ(cal.levels[0].response, 10);
  EXPECT_EQ(cal.levels[1].amount, 4);  // a value without its response
  EXPECT_EQ(cal.levels[1].response, 0);
  EXPECT_EQ(cal.levels[1].previous1, 0);
  EXPECT_EQ(cal.level_weight[1], 1u);
  EXPECT_EQ(cal.history_use, 0);
  EXPECT_EQ(cal.qc_mdl[2], 0);
  EXPECT_TRUE(cal.qc_history.empty());
  // These four, the fit method, descending, loglog and the time, survive because the file does not
  // name them. The history use above is a setting too, but is reset.
  EXPECT_EQ(cal.fit_method, kFitLeastSquaresOrigin);
  EXPECT_EQ(cal.descending, 1);
  EXPECT_EQ(cal.loglog, 1);
  EXPECT_EQ(cal.calib_time, 1700000000);
  // No POINT lines: the curve comes from the fit.
  ASSERT_EQ(cal.curve.size(), 26u);
  // The slope is 10 / 2. Level 2 has no response and must stay out of the fit: as the point (4, 0)
  // it would pull the slope down to 20 / 20 = 1.
  EXPECT_NEAR(cal.fit.a, 5, 1e-12);
}

TEST_F(CalibrationFileTest, StoredPointsStayWhenNoFitCanBeMade) {
  // There are no level lines, so there is nothing to fit and the points at 0, 100 and 200 are kept
  // as they stand.
  WriteFileBytes(dir.File("P.CAL"),
                 "<TYPE>=CALIBRATION\r\n<RECALIB METHOD>=3\r\n"
                 "POINT=0,0\r\nPOINT=100,2.5\r\n"
                 "POINT=7\r\n"         // one number: skipped
                 "remark\r\n"          // not a body line: skipped
                 "QC=1,2,3,4,5,6\r\n"  // six fields: skipped
                 "QC=1,2,1,0,1,6,7\r\n"
                 "POINT=200,5\r\n"
                 "<TYPE>=OTHER\r\n"  // ends the body
                 "POINT=300,9\r\n");
  ComponentEntry c = Named("P.CAL");
  ASSERT_TRUE(ReadCalibrationFile(ctx, c, nullptr, ""));
  ASSERT_EQ(c.calibration.curve.size(), 3u);
  EXPECT_EQ(c.calibration.curve[2].x, 200);
  // Seven fields are enough for a QC line; the comment and the batch may be missing.
  EXPECT_EQ(c.calibration.qc_history.size(), 1u);
  EXPECT_TRUE(c.calibration.fit.formula.empty());
  EXPECT_TRUE(host.Messages().empty());  // the fit failed without a window
}

TEST_F(CalibrationFileTest, FilesThatCannotBeRead) {
  ComponentEntry c = Named("MISSING.CAL");
  c.calibration.levels[0].amount = 5;
  // A caller that wants its old calibration after a failed read has to keep a copy, since the
  // clearing comes before the file is known to exist.
  EXPECT_FALSE(ReadCalibrationFile(ctx, c, nullptr, ""));
  EXPECT_EQ(c.calibration.levels[0].amount, 0);  // cleared all the same
  EXPECT_TRUE(host.Messages().empty());

  // Having no file name is an ordinary state, so both directions return false without a message.
  ComponentEntry unnamed;
  EXPECT_FALSE(ReadCalibrationFile(ctx, unnamed, nullptr, ""));
  EXPECT_FALSE(WriteCalibrationFile(ctx, unnamed, ""));
  EXPECT_TRUE(host.Messages().empty());

  // A file that exists but has another type is reported, unlike a missing one.
  WriteFileBytes(dir.File("EVT.CAL"), "<TYPE>=EVENT\r\n");
  ComponentEntry wrong = Named("EVT.CAL");
  EXPECT_FALSE(ReadCalibrationFile(ctx, wrong, nullptr, ""));
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0], "File " + dir.File("EVT.CAL") + " not correct type");
}

TEST_F(CalibrationFileTest, NumbersOutsideTheirFields) {
  WriteFileBytes(dir.File("N.CAL"),
                 "<TYPE>=CALIBRATION\r\n"
                 "<CALIB TIMESTAMP>=-1294967296\r\n"
                 "<CALIB WEIGHT 1>=-1\r\n"
                 "<CALIB WEIGHT 2>=99999999999\r\n"
                 "<CALIB WEIGHT 3>=x\r\n"
                 "<CALIB WEIGHT 4>=4294967295\r\n"
                 "<RECALIB METHOD>=99999999999\r\n"
                 "<CALIB LEVEL 1>=1e999,5\r\n");
  ComponentEntry c = Named("N.CAL");
  c.calibration.fit_method = 3;
  ASSERT_TRUE(ReadCalibrationFile(ctx, c, nullptr, ""));
  EXPECT_EQ(c.calibration.calib_time, 3000000000);  // the low 32 bits
  // A negative weight becomes 0 and does not wrap round to a huge unsigned number.
  EXPECT_EQ(c.calibration.level_weight[0], 0u);
  // Beyond 32 bits is no number: the fields keep what they had.
  EXPECT_EQ(c.calibration.level_weight[1], 1u);
  EXPECT_EQ(c.calibration.level_weight[2], 1u);
  // The largest unsigned 32-bit value is still accepted.
  EXPECT_EQ(c.calibration.level_weight[3], 4294967295u);
  EXPECT_EQ(c.calibration.fit_method, 3);
  EXPECT_EQ(c.calibration.levels[0].amount, 0);  // not a finite number: left cleared
}

TEST_F(CalibrationFileTest, PathsBesideTheComponentFileOrInTheDataDirectory) {
  ComponentEntry c = Named("C:\\old\\BENZ.CAL");
  // Beside a component file only the last part of the stored name counts, and backslashes separate
  // directories too, so a calibration moves along with its component file.
  EXPECT_EQ(CalibrationFilePath(c, "/m/sub/A.CPT", "/data"), "/m/sub/BENZ.CAL");
  EXPECT_EQ(CalibrationFilePath(c, "A.CPT", "/data"), "BENZ.CAL");
  c.calibration_file = "cal/BENZ.CAL";
  // Without a component file the stored subdirectory is kept and joined to the data directory.
  EXPECT_EQ(CalibrationFilePath(c, "", "/data"), "/data/cal/BENZ.CAL");
  c.calibration_file = "/abs/BENZ.CAL";
  EXPECT_EQ(CalibrationFilePath(c, "", "/data"), "/abs/BENZ.CAL");
  c.calibration_file = "";
  EXPECT_EQ(CalibrationFilePath(c, "/m/A.CPT", "/data"), "");
}

TEST_F(CalibrationFileTest, ComponentFilesReadAndWriteTheirCalibrations) {
  const CalibrationFileHooks hooks = MakeCalibrationFileHooks(ctx);
  ChannelTable channels;
  Channel& ch = channels[0];
  ctx.quant.channels = &channels;
  ComponentEntry benz = Named("D:\\elsewhere\\BENZ.CAL");
  benz.number = 1;
  benz.window_end = 100;
  benz.calibration = Levels({{2, 10}, {4, 20}}, kFitLeastSquaresOrigin);
  ch.components.push_back(benz);
  ComponentEntry none;  // names no calibration file
  none.number = 2;
  ch.components.push_back(none);
  const std::string cpt = dir.File("A.CPT");
  ASSERT_TRUE(WriteComponentFile(cpt, ch, false, host, &hooks));
  EXPECT_TRUE(FileExists(dir.File("BENZ.CAL")));

  Channel& other = channels[1];
  // Reading into a second channel makes sure the calibration can only have come from the files.
  // The result is the number of components, including the one without a calibration.
  ASSERT_EQ(ReadComponentFile(cpt, other, nullptr, host, &hooks), 2);
  const ComponentCalibration& cal = other.components.front().calibration;
  EXPECT_EQ(cal.levels[1].response, 20);
  EXPECT_NEAR(cal.fit.a, 5, 1e-12);
  EXPECT_EQ(cal.curve.size(), 26u);
  EXPECT_TRUE(other.components.back().calibration.curve.empty());
}

TEST_F(CalibrationFileTest, InternalStandardComponentsFitAmountRatiosOnLoading) {
  ChannelTable channels;
  // The component holds only the number of its standard. The standard's amount of 4 has to be
  // found through this table.
  ctx.quant.channels = &channels;
  Channel& ch = channels[0];
  ComponentEntry istd;
  istd.number = 1;
  istd.istd_amount = 4;
  ch.components.push_back(istd);
  ComponentEntry c = Named("R.CAL");
  c.number = 2;
  c.istd_peak = 1;
  ch.components.push_back(c);
  WriteFileBytes(dir.File("R.CAL"),
                 "<TYPE>=CALIBRATION\r\n<RECALIB METHOD>=7\r\n<CALIB LEVEL 1>=8,1\r\n");
  ASSERT_TRUE(ReadCalibrationFile(ctx, ch.components.back(), nullptr, ""));
  // Without the standard the slope would be 1 / 8 = 0.125.
  EXPECT_NEAR(ch.components.back().calibration.fit.a, 0.5, 1e-12);  // ratio 1 at 8 / 4
}

TEST_F(CalibrationFileTest, ACalibrationInsideAnotherFile) {
  WriteFileBytes(
      dir.File("MIX.TXT"),
      "<TYPE>=CALIBRATION\r\n<CALIB LEVEL 1>=1,3\r\nPOINT=1,2\r\n<TYPE>=NEXT\r\nrest\r\n");
  InputFile file;
  ASSERT_TRUE(file.Open(dir.File("MIX.TXT"), false));
  // This component has no file name either; the open file passed in takes its place.
  ComponentEntry c;
  ASSERT_TRUE(ReadCalibrationFile(ctx, c, &file, dir.File("MIX.TXT")));
  EXPECT_EQ(c.calibration.levels[0].response, 3);
  EXPECT_FALSE(file.text_mode());  // given back as it came
  std::string line;
  // The line that ends the calibration is not used up, so the owner of the file can go on reading
  // from it.
  ASSERT_TRUE(file.ReadLine(line, 100));
  EXPECT_EQ(line, "<TYPE>=NEXT\r\n");

  WriteFileBytes(dir.File("OTHER.TXT"), "<TYPE>=EVENT\r\nline\r\n");
  InputFile other;
  ASSERT_TRUE(other.Open(dir.File("OTHER.TXT"), true));
  EXPECT_FALSE(ReadCalibrationFile(ctx, c, &other, dir.File("OTHER.TXT")));
  EXPECT_TRUE(other.is_open());  // its owner closes it
}

TEST_F(CalibrationFileTest, AFailedWriteKeepsThePreviousFile) {
  ComponentEntry c = Named("KEEP.CAL");
  c.calibration = FullCalibration();
  ASSERT_TRUE(WriteCalibrationFile(ctx, c, ""));
  const std::string before = ReadFileBytes(dir.File("KEEP.CAL"));
  // The changed amount makes any new contents differ from the bytes saved above.
  c.calibration.levels[0].amount = 99;
  InjectWriteFault(100, ENOSPC);
  // This must not be an ASSERT: leaving the test here would skip the next call, and the fault
  // would stay set for later writes.
  EXPECT_FALSE(WriteCalibrationFile(ctx, c, ""));
  InjectWriteFault(-1, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("KEEP.CAL")), before);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_NE(host.Messages()[0].find("KEEP.CAL"), std::string::npos);
}

}  // namespace
}  // namespace corv
