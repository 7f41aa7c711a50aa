/*
 * Tests the text format of component tables at three levels: one row as a comma-separated line, a
 * whole table file, and a table embedded in a larger file such as a chromatogram.
 * FormatComponentLine and ParseComponentLine convert single rows; WriteComponentFile and
 * ReadComponentFile add the type line, the row order, the calibration hooks and the notices to the
 * user. A line that cannot be read ends the load but keeps the rows before it, while a file that
 * is missing or of another type leaves the channel's old table in place. Files are written and
 * compared as raw bytes, because line endings and the byte order mark are part of what is checked.
 */
#include "quant/ComponentFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/ChromatogramFile.h"
#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "quant/ComponentTable.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The UTF-8 byte order mark and the type line, as a table file of its own begins.
constexpr std::string_view kHeader = "\xEF\xBB\xBF<TYPE>=COMPONENT\r\n";

// A row with every field set to a value of its own.
ComponentEntry FullRow(int number, double start) {
  // The numbers have no more decimals than the format writes, two for times and limits, three for
  // istd_amount and eight for multiplier, so they survive a round trip exactly. check_during_run
  // is 0 because a new row has 1.
  ComponentEntry r;
  r.number = number;
  r.name = "Benzene, pure";
  r.window_start = start;
  r.window_end = start + 100.25;
  r.istd_amount = 2.125;
  r.units = "ppm";
  r.calibration_file = "BENZ.CAL";
  r.peak_rule = kTotalOfPeaks;
  r.multiplier = 0.12345678;
  r.measure_by = kMeasureHeight;
  r.istd_peak = 9;
  r.expected = start + 50;
  r.ref_peak = 4;
  r.measure_alarm = 1, r.measure_low = 1.5, r.measure_high = 2.5;
  r.area_alarm = 1, r.area_low = -3.25, r.area_high = 4.75;
  r.alarm_sound = 1, r.alarm_relay = 1, r.alarm_relay_number = 7, r.alarm_print = 1;
  r.alarm_command = 1;
  r.alarm_command_text = "run_me";
  r.time_slice = 1;
  r.signal_alarm = 1, r.signal_low = 0.5, r.signal_high = 900.75;
  r.check_during_run = 0;
  for (int i = 0; i < kCalcExpressions; ++i)
    r.calc_expr[static_cast<size_t>(i)] = "AREA*" + std::to_string(i);
  // Commas inside these two texts would split the row if they were written as they are.
  r.calc_expr[1] = "MAX(AREA,2)";
  r.text_calc_expr[0] = "IF(A,B)";
  return r;
}

void ExpectSameRow(const ComponentEntry& a, const ComponentEntry& b) {
  // Comparing the written lines covers all the fields in the file at once. It also treats texts as
  // equal when they differ only by the escape: the name comes back as "Benzene_ pure", which is
  // written just like "Benzene, pure".
  EXPECT_EQ(FormatComponentLine(a), FormatComponentLine(b));
}

// An empty text is written as *, because an empty field would stop the parser. The defaults that
// are not zero show up as 3 for the peak rule, 1.00000000 for the multiplier and 1 for
// check_during_run.
TEST(ComponentLineTest, NewRowAsWritten) {
  EXPECT_EQ(FormatComponentLine(ComponentEntry()),
            "0,*,0.00,0.00,0.000,*,*,3,1.00000000,0,0,0.00,0,0,0.00,0.00,0,0.00,0.00,0,0,0,0,0,*,"
            "0,0,0.00,0.00,1,*,*,*,*,*,*,*,*,*,*\r\n");
}

TEST(ComponentLineTest, EscapesAndLineBreaks) {
  ComponentEntry r = FullRow(3, 1000);
  r.units = "a\r\nb";  // would split the row
  const std::string line = FormatComponentLine(r);
  const std::string start = "3,Benzene_ pure,1000.00,1100.25,2.125,a,BENZ.CAL,4,";
  // The name's comma has become an underscore, and the units end at their line break, so that "b"
  // is lost.
  EXPECT_EQ(line.substr(0, start.size()), start);
  EXPECT_NE(line.find(",0.12345678,1,9,1050.00,4,1,1.50,2.50,1,-3.25,4.75,1,1,7,1,1,run_me,1,1,"),
            std::string::npos);
  EXPECT_NE(line.find(",MAX(AREA_2),"), std::string::npos);
  // The only line feed is the last character, so one row is one line whatever its texts hold.
  EXPECT_EQ(line.find('\n'), line.size() - 1);

  ComponentEntry back;
  EXPECT_EQ(ParseComponentLine(line, back), kComponentFields);
  EXPECT_EQ(back.name.str(), "Benzene_ pure");        // other texts keep the underscore
  EXPECT_EQ(back.calc_expr[1].str(), "MAX(AREA,2)");  // calculations get their comma back
  EXPECT_EQ(back.text_calc_expr[0].str(), "IF(A,B)");
  EXPECT_EQ(back.text_calc_expr[1].str(), "");
  EXPECT_EQ(back.units.str(), "a");
  EXPECT_EQ(back.multiplier, 0.12345678);
  EXPECT_EQ(back.area_low, -3.25);
}

// The result is the number of fields converted from the left. Parsing stops at the first field
// that fails and leaves the rest of the row alone: in "5,Name,abc,2" the third field fails, so the
// result is 2 and window_end keeps 0, although the field after it is a valid number.
TEST(ComponentLineTest, Parsing) {
  struct Case {
    std::string line;
    int fields;
    std::string name = {};
    double window_end = 0;
  };
  // Longer than the 44 characters a name can hold. The surplus must be skipped within its own
  // field, or window_end would not come out as 2.
  const std::string long_name(60, 'n');
  const std::vector<Case> cases = {
      {"5,Name,1.5,2.5,0,u,cal.cal\r\n", 7, "Name", 2.5},
      {"5,Name,1.5,2.5,0,u", 6, "Name", 2.5},
      {"5,,1.5,2.5,0,u,c", 1},  // an empty text does not convert
      {"x,Name,1,2,0,u,c", 0},
      {"5,Name,abc,2,0,u,c", 2, "Name"},
      {" 5, Name ,1e1,  20junk,0,u,c", 7, " Name ", 20},  // numbers as scanf reads them
      {"5,*ignored,1,2,0,u,c", 7, "", 2},
      {"5," + long_name + ",1,2,0,u,c", 7, std::string(44, 'n'), 2},  // cut, not shifted
      {"5,Name,1,1e999,0,u,c", 3, "Name"},                            // out of range
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ComponentEntry row;
    EXPECT_EQ(ParseComponentLine(c.line, row), c.fields);
    EXPECT_EQ(row.name.str(), c.name);
    EXPECT_EQ(row.window_end, c.window_end);
    // Fields not reached keep the new-row values.
    EXPECT_EQ(row.peak_rule, kLargestPeak);
    EXPECT_EQ(row.multiplier, 1.0);
    EXPECT_EQ(row.check_during_run, 1);
  }
}

// An integer beyond 32 bits is a field that does not convert, never a
// number the file did not hold.
TEST(ComponentLineTest, IntegersBeyond32BitsDoNotConvert) {
  ComponentEntry row;
  row.number = 7;
  // 4294967297 is 2^32 + 1 and would become 1 if it were cut to 32 bits. The row keeps its 7
  // instead.
  EXPECT_EQ(ParseComponentLine("4294967297,N,0,0,0,u,c,1", row), 0);
  EXPECT_EQ(row.number, 7);
  // The largest 32-bit integer still converts. The eighth field is one below the smallest, so
  // seven fields count, and the valid 1.5 after it is not reached.
  EXPECT_EQ(ParseComponentLine("2147483647,N,0,0,0,u,c,-2147483649,1.5", row), 7);
  EXPECT_EQ(row.number, 2147483647);
  EXPECT_EQ(row.peak_rule, ComponentEntry{}.peak_rule);
  EXPECT_EQ(row.multiplier, ComponentEntry{}.multiplier);
}

class ComponentFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessHost host;
  Channel channel;

  void SetUp() override { InitializeChannel(channel, 2); }

  // Joins the messages in order, each closed by a bar, so one comparison checks their text, number
  // and order.
  std::string Notices() {
    std::string all;
    for (const std::string& m : host.Messages()) all += m + "|";
    return all;
  }
};

TEST_F(ComponentFileTest, RoundTrip) {
  InsertComponent(channel, FullRow(1, 1000));
  ComponentEntry empty_texts;
  empty_texts.number = 2;
  empty_texts.window_start = 2000;
  InsertComponent(channel, empty_texts);
  const std::string path = dir.File("a.cpt");
  ASSERT_TRUE(WriteComponentFile(path, channel, false, host));
  // The raw bytes are needed here: FormatComponentLine ends a row with CR LF, and the file holds
  // one CR more.
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(0, kHeader.size()), kHeader);
  EXPECT_NE(bytes.find("\r\r\n2,*,2000.00,"), std::string::npos);  // rows end CR CR LF
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\r\r\n");

  Channel back;
  InitializeChannel(back, 4);
  InsertComponent(back, FullRow(99, 0));  // replaced by the load
  ASSERT_EQ(ReadComponentFile(path, back, nullptr, host), 2);
  ASSERT_EQ(back.components.size(), 2u);
  ExpectSameRow(back.components.front(), channel.components.front());
  ExpectSameRow(back.components.back(), channel.components.back());
  // The file does not carry the channel. Each row takes it from the channel it is loaded into, 4
  // here and not the 2 it was written from.
  EXPECT_EQ(back.components.front().channel, 4);
  EXPECT_EQ(Notices(), "");
}

TEST_F(ComponentFileTest, ReadCases) {
  const std::string good = "1,A,100,200,0,u,c\r\r\n";
  const std::string second = "2,B,300,400,0,u,c\r\r\n";
  struct Case {
    std::string what;
    std::string content;
    int rows;
    std::string notices;
  };
  // Two kinds of ending are told apart. A line that begins like a row but does not convert stops
  // the read with a notice; '<', an empty line or a control character ends the table silently. In
  // both, the rows read so far stay and the good row after that point is not loaded. An @ in the
  // notices stands for the path.
  const std::vector<Case> cases = {
      {"short line stops the read", std::string(kHeader) + good + "3,C,1,2,3\r\n" + second, 1,
       "Can't read components in @|"},
      {"'<' ends the table", std::string(kHeader) + good + "<X>=1\r\n" + second, 1, ""},
      {"an empty line ends the table", std::string(kHeader) + good + "\r\n" + second, 1, ""},
      {"a control character ends the table", std::string(kHeader) + good + "\x01x\r\n" + second, 1,
       ""},
      {"no BOM, LF only", "<TYPE>=COMPONENT\n" + good + second, 2, ""},
      {"rows go in by window start", std::string(kHeader) + second + good, 2, ""},
      {"wrong type", "<TYPE>=EVENT\r\n" + good, 0, "File @ not correct type|"},
      {"a number beyond 32 bits is a bad line",
       std::string(kHeader) + good + "4294967298,C,1,2,0,u,c\r\n" + second, 1,
       "Can't read components in @|"},
      {"lines ending in a lone CR",
       "<TYPE>=COMPONENT\r" + std::string("2,B,300,400,0,u,c\r") + "1,A,100,200,0,u,c\r", 2, ""},
      {"header only", std::string(kHeader), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host collects messages over the whole test, so those of the previous case must go first.
    host.Clear();
    const std::string path = dir.File("r.cpt");
    WriteFileBytes(path, c.content);
    Channel ch;
    InitializeChannel(ch, 0);
    EXPECT_EQ(ReadComponentFile(path, ch, nullptr, host), c.rows);
    EXPECT_EQ(ch.components.size(), static_cast<size_t>(c.rows));
    // In the cases with two rows, row 1 has the earlier window and must come first, even where the
    // file lists row 2 before it.
    if (c.rows == 2) {
      EXPECT_EQ(ch.components.front().number, 1);
    }
    std::string expected = c.notices;
    if (const size_t at = expected.find('@'); at != std::string::npos)
      expected.replace(at, 1, path);
    EXPECT_EQ(Notices(), expected);
  }
}

// A long table, in the order tables are written, used to take a search
// through the whole table per row (40,000 rows: 23 s). The limit is
// generous: it only catches that.
TEST_F(ComponentFileTest, ALongTableLoadsInOrder) {
  constexpr int kRows = 60000;
  std::string text(kHeader);
  for (int i = 0; i < kRows; ++i)
    text += std::to_string(i) + ",C," + std::to_string(i / 2) + ",0,0,u,*\r\r\n";
  WriteFileBytes(dir.File("long.cpt"), text);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadComponentFile(dir.File("long.cpt"), channel, nullptr, host), kRows);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(channel.components.size(), static_cast<size_t>(kRows));
  int expected = 0;  // by start, and rows of one start in file order
  for (const ComponentEntry& row : channel.components) {
    ASSERT_EQ(row.number, expected++);
    ASSERT_EQ(row.channel, channel.index);
  }
}

// The new rows must not replace the table until the file has proved to be a component table. Each
// of the three failures returns 0 and gives its own notice, and the one row put in beforehand is
// still there.
TEST_F(ComponentFileTest, FailedLoadKeepsTheTable) {
  InsertComponent(channel, FullRow(1, 1000));
  EXPECT_EQ(ReadComponentFile(dir.File("missing.cpt"), channel, nullptr, host), 0);
  WriteFileBytes(dir.File("w.cpt"), "<TYPE>=CONTROL\r\n1,A,1,2,0,u,c\r\n");
  EXPECT_EQ(ReadComponentFile(dir.File("w.cpt"), channel, nullptr, host), 0);
  EXPECT_EQ(channel.components.size(), 1u);
  EXPECT_EQ(Notices(), "File " + dir.File("missing.cpt") + " not found|File " + dir.File("w.cpt") +
                           " not correct type|");
  host.Clear();
  EXPECT_EQ(ReadComponentFile(dir.path(), channel, nullptr, host), 0);  // a folder is no table
  // Opening a folder fails with a system error, so the notice is the system's text followed by the
  // path.
  EXPECT_EQ(Notices(), std::string(std::strerror(EISDIR)) + "\n" + dir.path() + "|");
  EXPECT_EQ(channel.components.size(), 1u);
}

// A row with ten calculation texts of 500 characters is far longer than a
// line the format once allowed; it reads back whole, and a line longer than
// any the writer makes is still consumed as one line.
TEST_F(ComponentFileTest, LongLinesAreReadWhole) {
  ComponentEntry row = FullRow(1, 100);
  // 600 characters are cut to the 500 a calculation holds. The texts in the next loop are exactly
  // 500 long with their comma, so they must come back whole.
  for (auto& t : row.calc_expr) t = std::string(600, 'x');
  for (auto& t : row.text_calc_expr) t = std::string(499, 'y') + ",";
  InsertComponent(channel, row);
  const std::string path = dir.File("long.cpt");
  ASSERT_TRUE(WriteComponentFile(path, channel, false, host));
  Channel back;
  ASSERT_EQ(ReadComponentFile(path, back, nullptr, host), 1);
  EXPECT_EQ(back.components.front().calc_expr[7].str(), std::string(500, 'x'));
  EXPECT_EQ(back.components.front().text_calc_expr[1].str(), std::string(499, 'y') + ",");

  // The long text stands in the field of the first calculation. If the line were read in pieces,
  // the leftover z characters would be taken for a bad row and row 2 would not be loaded.
  const std::string huge =
      "1,A,100,200,0,u,c,3,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,*,0,0,0,0,1," + std::string(200000, 'z');
  WriteFileBytes(path, std::string(kHeader) + huge + "\r\n2,B,300,400,0,u,c\r\n");
  ASSERT_EQ(ReadComponentFile(path, back, nullptr, host), 2);
  EXPECT_EQ(back.components.front().calc_expr[0].str(), std::string(500, 'z'));
  EXPECT_EQ(back.components.back().number, 2);
}

TEST_F(ComponentFileTest, WriteFailureKeepsThePreviousFile) {
  const std::string path = dir.File("keep.cpt");
  WriteFileBytes(path, "old");
  InsertComponent(channel, FullRow(1, 100));
  // The fault makes the write fail as if the disk were full. The old content must survive, so a
  // writer may not empty the existing file before the new one is complete.
  InjectWriteFault(10, ENOSPC);
  EXPECT_FALSE(WriteComponentFile(path, channel, false, host));
  // The fault is a setting shared by all writes, so it is turned off before the checks and cannot
  // reach later tests.
  InjectWriteFault(-1, 0);
  EXPECT_EQ(ReadFileBytes(path), "old");
  ASSERT_EQ(host.CallsOf(HostCallKind::Notice).size(), 1u);
  EXPECT_NE(host.CallsOf(HostCallKind::Notice)[0].text.find(path), std::string::npos);
}

TEST_F(ComponentFileTest, CalibrationFilesFollowTheTable) {
  ComponentEntry named = FullRow(1, 100);
  ComponentEntry unnamed = FullRow(2, 200);
  // A row without a calibration file has nothing to save, so the write hook is not called for it.
  // The read hook is called for every row loaded.
  unnamed.calibration_file = "";
  InsertComponent(channel, named);
  InsertComponent(channel, unnamed);
  std::vector<std::string> log;
  CalibrationFileHooks hooks;
  hooks.read = [&](ComponentEntry& r, const std::string& p) {
    log.push_back("read " + std::to_string(r.number) + " " + p);
  };
  hooks.write = [&](const ComponentEntry& r, const std::string& p) {
    log.push_back("write " + std::to_string(r.number) + " " + p);
    return true;
  };
  const std::string path = dir.File("c.cpt");
  ASSERT_TRUE(WriteComponentFile(path, channel, false, host, &hooks));
  Channel back;
  ASSERT_EQ(ReadComponentFile(path, back, nullptr, host, &hooks), 2);
  // Both hooks receive the path of the component file, not that of the calibration file. The
  // single log also proves the order: rows are visited as they stand in the table.
  EXPECT_EQ(log, (std::vector<std::string>{"write 1 " + path, "read 1 " + path, "read 2 " + path}));
}

// A table read from an open file: one without a tagged block stops at the
// line that ends it and leaves the file there.
TEST_F(ComponentFileTest, SectionOfAnOpenFile) {
  const std::string path = dir.File("s.txt");
  WriteFileBytes(path, "1,A,100,200,0,u,c\r\n<NEXT>=1\r\n");
  InputFile file;
  ASSERT_TRUE(file.Open(path, false));
  ASSERT_EQ(ReadComponentFile(path, channel, &file, host), 1);
  // Text mode must be off after the read, and the line that ended the table must not be used up.
  // The next ReadLine therefore returns it complete, with its CR LF.
  EXPECT_FALSE(file.text_mode());
  std::string line;
  ASSERT_TRUE(file.ReadLine(line, 100));
  EXPECT_EQ(line, "<NEXT>=1\r\n");

  WriteFileBytes(path, "<TYPE>=CALIBRATION\r\n1,A,100,200,0,u,c\r\n");
  InputFile other;
  ASSERT_TRUE(other.Open(path, false));
  EXPECT_EQ(ReadComponentFile(path, channel, &other, host), 0);
  // The caller opened the file and keeps control of it, so even a table of the wrong type must not
  // close it.
  EXPECT_TRUE(other.is_open());
  EXPECT_EQ(channel.components.size(), 1u);  // kept
}

TEST_F(ComponentFileTest, AppendAddsASection) {
  const std::string path = dir.File("app.txt");
  WriteFileBytes(path, "head\r\n");
  InsertComponent(channel, FullRow(1, 100));
  ASSERT_TRUE(WriteComponentFile(path, channel, true, host));
  const std::string bytes = ReadFileBytes(path);
  // An appended section starts with the type line alone. A byte order mark belongs only at the
  // start of a file, and here it would follow the 6 bytes already present.
  EXPECT_EQ(bytes.substr(0, 24), "head\r\n<TYPE>=COMPONENT\r\n");
}

// The component section of a chromatogram file, in both variants.
TEST(ComponentSectionTest, ChromatogramCarriesTheTable) {
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii);
    TempDir dir;
    ChannelTable channels;
    HeadlessHost host;
    ChromatogramContext ctx{channels, host, {}, {}};
    ctx.options.ascii = ascii;
    ctx.options.save_calibration_with_data = true;
    ctx.options.load_calibration_with_data = true;
    // The chromatogram functions reach the component table through these hooks, so they must be
    // installed before the write below.
    InstallComponentSectionHooks(ctx.hooks, host);
    Channel& c = channels[0];
    ASSERT_TRUE(channels.AllocateSampleBuffer(c, 20, host));
    c.sample_count = 20;
    // The integration points stand at the first and last of the 20 samples, 0 and 19.
    c.ipoints.Create(0, 0, kBased);
    c.ipoints.Create(19, 0, kBased)->baseline = 0;
    InsertComponent(c, FullRow(1, 100));
    InsertComponent(c, FullRow(2, 300));
    const std::string path = dir.File(ascii ? "run.asc" : "run.chr");
    ASSERT_EQ(WriteChromatogram(ctx, 0, path, false, false), 1);
    EXPECT_NE(ReadFileBytes(path).find("<TYPE>=COMPONENT\r\n1,Benzene_ pure,"), std::string::npos);

    // Row 7 must be gone after the load, which shows that the section replaces the channel's table
    // and does not add to it.
    InsertComponent(channels[3], FullRow(7, 50));
    ASSERT_EQ(ReadChromatogram(ctx, 3, path), kChromRead);
    ASSERT_EQ(channels[3].components.size(), 2u);
    ExpectSameRow(channels[3].components.front(), c.components.front());
    ExpectSameRow(channels[3].components.back(), c.components.back());
    EXPECT_EQ(channels[3].ipoints.size(), 2u);
    EXPECT_EQ(host.Messages(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace corv
