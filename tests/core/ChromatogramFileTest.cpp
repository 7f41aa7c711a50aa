/*
 * Checks that a saved run loads back unchanged in the binary and text variants, and that an
 * unreadable file is refused with a message and leaves the channel alone. A test either fills a
 * channel and writes it, or writes bytes by hand, then reads the file into a channel and compares.
 * The fixture's context ties channels, host, options and hooks together: options and hooks steer a
 * call, and the host records what the user would have been told. Tests that lower the process-wide
 * sample allocation limit restore it before they end.
 */
#include "core/ChromatogramFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// GoogleTest builds a new fixture for each test, so channels, options, recorded messages and the
// folder do not carry over from one test to the next.
class ChromatogramFileTest : public ::testing::Test {
 protected:
  ChannelTable channels;
  HeadlessHost host;
  // Built from channels and host, so it has to be declared after them.
  ChromatogramContext ctx{channels, host, {}, {}};
  TempDir dir;

  // Channel 1 at 10 Hz with a small trace and two points.
  void FillChannel(Channel& c, int count = 30) {
    c.rate_hz = 10;
    // Index 3 is the table position of 10 Hz; the two fields have to agree.
    c.rate_index = 3;
    c.lab_name = "Lab";
    c.sample_name = "S-1";
    c.conditions = "line one\r\nline two";
    c.run_month = 3, c.run_day = 5, c.run_year = 1999;
    c.run_hour = 7, c.run_minute = 8, c.run_second = 9;
    c.sample_weight = 2.5;
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
    // function returning void.
    ASSERT_TRUE(channels.AllocateSampleBuffer(c, count, host));
    // The trace climbs by 100 from -500, so sample 29 is 2400, the value given to the last point
    // below when the default count of 30 is used.
    for (int i = 0; i < count; ++i) c.samples[static_cast<size_t>(i)] = i * 100 - 500;
    c.sample_count = count;
    c.ipoints.Create(0, 0, kBased);
    IntegrationPoint* p = c.ipoints.Create(count - 1, 2400, kDrop);
    // The fields get mostly different values, so that two of them swapped on saving or loading
    // would show. The baseline is set by hand because a kDrop point starts without one.
    p->baseline = 12;
    p->apex = 15;
    p->area = 123.456789;
    p->parent_share = 0.5;
    p->centroid = 14;
    p->share_centroid = 3;
  }

  // The option stays as set after the call, which lets a test check that the reader has not
  // changed it.
  int Read(int ch, const std::string& path, bool ascii) {
    ctx.options.ascii = ascii;
    return ReadChromatogram(ctx, ch, path);
  }
  int Write(int ch, const std::string& path, bool ascii) {
    ctx.options.ascii = ascii;
    // The two flags are, in order, post-run saving, which may fall back to the program's folder,
    // and protecting the written file against later replacement.
    return WriteChromatogram(ctx, ch, path, false, false);
  }
};

// Takes the expected run first and the loaded one second. The point values are the constants of
// FillChannel, so it suits only channels filled there.
void ExpectSameRun(const Channel& a, const Channel& b) {
  EXPECT_EQ(b.sample_count, a.sample_count);
  // Compares just the recorded samples, since a buffer may be larger than its sample count.
  EXPECT_EQ(std::vector<Sample>(b.samples.begin(), b.samples.begin() + b.sample_count),
            std::vector<Sample>(a.samples.begin(), a.samples.begin() + a.sample_count));
  EXPECT_EQ(b.lab_name.str(), a.lab_name.str());
  EXPECT_EQ(b.conditions.str(), a.conditions.str());
  EXPECT_EQ(b.rate_hz, a.rate_hz);
  EXPECT_EQ(b.run_year, a.run_year);
  EXPECT_EQ(b.run_second, a.run_second);
  EXPECT_DOUBLE_EQ(b.sample_weight, a.sample_weight);
  // Must be an ASSERT: with an empty list the tail read below would be null.
  ASSERT_EQ(b.ipoints.size(), a.ipoints.size());
  const IntegrationPoint* p = b.ipoints.tail();
  EXPECT_EQ(p->type, kDrop);
  EXPECT_EQ(p->baseline, 12);
  EXPECT_EQ(p->apex, 15);
  EXPECT_DOUBLE_EQ(p->area, 123.456789);
  EXPECT_EQ(p->centroid, 14);
  EXPECT_EQ(p->share_centroid, 3);
}

TEST_F(ChromatogramFileTest, RoundTripsInBothVariants) {
  FillChannel(channels[0]);
  for (bool ascii : {false, true}) {
    const std::string path = dir.File(ascii ? "RUN.ASC" : "RUN.CHR");
    ASSERT_EQ(Write(0, path, ascii), 1);
    // Starts the second variant from defaults, so that header fields and points left by the first
    // read cannot make it pass.
    InitializeChannel(channels[1], 1);
    ASSERT_EQ(Read(1, path, ascii), kChromRead) << ascii;
    ExpectSameRun(channels[0], channels[1]);
    EXPECT_EQ(channels[1].data_file.str(), ascii ? "RUN.ASC" : "RUN.CHR");
    // A file that brings its own points counts as integrated up to its last sample.
    EXPECT_EQ(channels[1].integrated_count, 30);
  }
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(ChromatogramFileTest, WritesTheExactBytes) {
  FillChannel(channels[0], 2);
  // Leaves a single point at sample 1, whose value is 1 * 100 - 500 = -400, to keep the expected
  // bytes short.
  channels[0].ipoints.Clear();
  channels[0].ipoints.Create(1, -400, kBased);
  ASSERT_EQ(Write(0, dir.File("A.ASC"), true), 1);
  const std::string text = ReadFileBytes(dir.File("A.ASC"));
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix, byte order mark included.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF<TYPE>=CHROM\r\n<LAB NAME>=Lab\r\n", 0), 0u);
  // A line break inside a field would end its header line early, so CR LF is stored as the bytes
  // 02 01.
  EXPECT_NE(text.find("<CONDITIONS>=line one\x02\x01line two\r\n"), std::string::npos);
  // Day, month and time parts are padded to two places with blanks, not zeros.
  EXPECT_NE(text.find("<DATE>= 3- 5-1999\r\n<TIME>= 7: 8: 9\r\n<RATE>=10Hz\r\n<SIZE>=2\r\n"
                      "<SAMP WEIGHT>=2.500000\r\n"),
            std::string::npos);
  // Data lines carry their own CR LF and text mode expands the LF once more, hence CR CR LF.
  // Header lines end in a plain CR LF.
  EXPECT_NE(text.find("\r\n-500,0\r\r\n-400,0\r\r\n"
                      "IPOINT=2,1,-400,-400,0,0.000000,0.000000,0,0,0\r\r\n"),
            std::string::npos);

  ASSERT_EQ(Write(0, dir.File("A.CHR"), false), 1);
  const std::string bin = ReadFileBytes(dir.File("A.CHR"));
  EXPECT_EQ(bin.substr(0, 14), "<TYPE>=CHROM\r\n");
  // Binary samples are 32-bit little-endian without separators: 0C FE FF FF is -500 and 70 FE FF
  // FF is -400. The point lines follow as text, here with a single CR.
  const std::string tail = std::string("<CONTROL FILENAME>=\r\n") +
                           std::string("\x0c\xfe\xff\xff\x70\xfe\xff\xff", 8) +
                           "IPOINT=2,1,-400,-400,0,0.000000,0.000000,0,0,0\r\n";
  EXPECT_EQ(bin.substr(bin.size() - tail.size()), tail);
}

TEST_F(ChromatogramFileTest, FallsBackToTheOtherVariant) {
  FillChannel(channels[0]);
  ASSERT_EQ(Write(0, dir.File("RUN.CHR"), false), 1);
  ASSERT_EQ(Write(0, dir.File("RUN.ASC"), true), 1);
  // A binary file opened while ASCII is set, and a text file while it is clear.
  ASSERT_EQ(Read(2, dir.File("RUN.CHR"), true), kChromRead);
  ExpectSameRun(channels[0], channels[2]);
  // The fallback applies to one read; the user's choice of variant must survive it.
  EXPECT_TRUE(ctx.options.ascii);
  ASSERT_EQ(Read(3, dir.File("RUN.ASC"), false), kChromRead);
  ExpectSameRun(channels[0], channels[3]);
  EXPECT_FALSE(ctx.options.ascii);
  EXPECT_TRUE(host.Messages().empty());
}

// A failed load must give exactly one message. Only its beginning is compared, because the file's
// path comes after it.
TEST_F(ChromatogramFileTest, BadFilesFailWithTheirNotice) {
  const std::string header = "<TYPE>=CHROM\r\n<LAB NAME>=New\r\n";
  // With a size of 2 the valid indexes are 0 and 1, so index 2 is the first one outside. The
  // numbers beyond 32 bits would wrap to 100 and 2, which look like ordinary values and would load
  // unnoticed.
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"size larger than the data", header + "<SIZE>=5\r\n1\r\n2\r\n", "Can't read data in file "},
      {"negative size", header + "<SIZE>=-3\r\n1\r\n", "Can't read data in file "},
      {"huge size", header + "<SIZE>=2000000000\r\n1\r\n", "Can't read data in file "},
      {"size beyond 64 bits", header + "<SIZE>=99999999999999999999999\r\n1\r\n",
       "Can't read data in file "},
      {"point line of seven fields", header + "<SIZE>=2\r\n1\r\n2\r\nIPOINT=1,1,2,2,1,0.5,0.0\r\n",
       "Can't read data in file "},
      {"point index outside the data",
       header + "<SIZE>=2\r\n1\r\n2\r\nIPOINT=1,2,2,2,1,0.5,0.0,0\r\n", "Can't read data in file "},
      {"apex outside the data", header + "<SIZE>=2\r\n1\r\n2\r\nIPOINT=1,1,2,2,-1,0.5,0.0,0\r\n",
       "Can't read data in file "},
      {"line without a number", header + "<SIZE>=2\r\n1\r\nx\r\n", "Can't read data in file "},
      // Numbers beyond 32 bits are no numbers, not the value they wrap to.
      {"sample beyond 32 bits", header + "<SIZE>=2\r\n1\r\n4294967396\r\n",
       "Can't read data in file "},
      {"point value beyond 32 bits",
       header + "<SIZE>=2\r\n1\r\n2\r\nIPOINT=1,1,4294967298,2,1,0.5,0.0,0\r\n",
       "Can't read data in file "},
      {"no size", header + "1\r\n", "No <SIZE>= entry in file \""},
      {"wrong type", "<TYPE>=CONTROL\r\n", "File "},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("bad.asc");
    WriteFileBytes(path, c.bytes);
    // Drops the messages of the previous case, so that the count below covers this one alone.
    host.Clear();
    FillChannel(channels[0]);
    EXPECT_EQ(Read(0, path, true), kChromFailed) << c.name;
    ASSERT_EQ(host.Messages().size(), 1u) << c.name;
    EXPECT_EQ(host.Messages()[0].rfind(c.message, 0), 0u) << c.name << ": " << host.Messages()[0];
    EXPECT_EQ(host.calls().back().number, 30) << c.name;
    const Channel& ch = channels[0];
    // Capacity, buffer size and sample count have to agree after a failure too, since code that
    // walks the samples goes by the counts.
    EXPECT_EQ(static_cast<size_t>(ch.capacity), ch.samples.size()) << c.name;
    EXPECT_LE(ch.sample_count, ch.capacity) << c.name;
  }
  EXPECT_EQ(Read(0, dir.File("missing.chr"), false), kChromFailed);
  EXPECT_EQ(host.Messages().back(), "File " + dir.File("missing.chr") + " not found");
}

// A file that is not read whole changes nothing in the channel: its run,
// points, header texts, rate, run length, file name and components stay.
TEST_F(ChromatogramFileTest, FailedReadLeavesTheChannelAsItWas) {
  // Lab name, rate and sample name differ from what FillChannel sets, so a header field copied
  // into the channel before the whole file is read would show.
  const std::string header = "<TYPE>=CHROM\r\n<LAB NAME>=New\r\n<RATE>=1Hz\r\n<SAMPLE>=X\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a chromatogram", std::string("\x7F"
                                         "ELF\x02\x01\x01\0\0\0",
                                         10)},
      {"wrong type", "<TYPE>=CONTROL\r\n<SAMPLE>=X\r\n"},
      {"no size", header + "1\r\n"},
      {"data shorter than its size", header + "<SIZE>=5\r\n1\r\n2\r\n"},
      {"bad point line", header + "<SIZE>=2\r\n1\r\n2\r\nIPOINT=1,9,2,2,1,0.5,0.0,0\r\n"},
      {"bad component section", header + "<SIZE>=2\r\n1,0\r\r\n2,0\r\r\n<TYPE>=COMPONENT\r\n"},
      {"too large", header + "<SIZE>=60\r\n" + std::string(200, '\n')},
  };
  // Without this option a component section is skipped, the hook is not called and the case for it
  // would load.
  ctx.options.load_calibration_with_data = true;
  // Empties the component list it is handed and then fails. The channel still has its one
  // component afterwards, so the hook must have been given a separate record.
  ctx.hooks.read_components = [](InputFile&, Channel& c, const std::string&) {
    c.components.clear();
    return false;
  };
  const int64_t limit = SampleAllocationLimit();
  // Leaves room for the 30 samples of FillChannel but not for the 60 of the last case.
  SetSampleAllocationLimit(50);
  for (const Case& k : cases) {
    Channel& c = channels[0];
    // Creating a point where one exists returns the old one, so the points of the previous case
    // are cleared along with the buffer.
    FreeSampleBuffer(c);
    FillChannel(c);
    c.data_file = "KEEP.CHR";
    c.run_length = 300;
    c.components.emplace_back();
    const std::vector<Sample> samples = c.samples;
    const std::string path = dir.File("foreign.dat");
    WriteFileBytes(path, k.bytes);
    EXPECT_EQ(Read(0, path, true), kChromFailed) << k.name;
    EXPECT_EQ(c.data_file.str(), "KEEP.CHR") << k.name;
    EXPECT_EQ(c.lab_name.str(), "Lab") << k.name;
    EXPECT_EQ(c.sample_name.str(), "S-1") << k.name;
    EXPECT_EQ(c.rate_hz, 10) << k.name;
    EXPECT_EQ(c.run_length, 300) << k.name;
    EXPECT_EQ(c.sample_count, 30) << k.name;
    EXPECT_EQ(c.samples, samples) << k.name;
    EXPECT_EQ(c.ipoints.size(), 2u) << k.name;
    EXPECT_EQ(c.components.size(), 1u) << k.name;
    // Otherwise the next case would add a second component and its count of 1 would be wrong.
    c.components.clear();
  }
  SetSampleAllocationLimit(limit);
}

TEST_F(ChromatogramFileTest, HeaderRulesOnLoad) {
  Channel& c = channels[0];
  c.lab_name = "Kept";
  c.operator_name = "me";
  WriteFileBytes(
      dir.File("h.asc"),
      "<TYPE>=CHROM\r\n<size>=120\r\n<RATE>=7Hz\r\n<DATE>=bad\r\n<OPERATOR>=you\r\n"
      "<SAMP WEIGHT>=x\r\n" +
          [] {
            std::string s;
            for (int i = 0; i < 120; ++i) s += std::to_string(i) + ",0\r\r\n";
            return s;
          }());
  // A weight that is no number keeps the old value, whereas a date that cannot be read is set to
  // zero.
  c.sample_weight = 4;
  ctx.options.user_logged_in = true;
  ASSERT_EQ(Read(0, dir.File("h.asc"), true), kChromRead);
  EXPECT_EQ(c.sample_count, 120);          // a lower-case key is found
  EXPECT_EQ(c.lab_name.str(), "Kept");     // a missing key keeps the field
  EXPECT_EQ(c.operator_name.str(), "me");  // not read while a user is logged in
  EXPECT_EQ(c.rate_hz, 1);                 // 7 Hz is not in the table
  // 120 s are two minutes, or 2000 milli-minutes; the length comes from the data, as the file
  // states none.
  EXPECT_EQ(c.run_length, 2000);           // 120 samples at 1 Hz
  EXPECT_EQ(c.run_month, 0);
  EXPECT_DOUBLE_EQ(c.sample_weight, 4);
}

TEST_F(ChromatogramFileTest, HeaderNumbersBeyond32BitsAreNoNumbers) {
  Channel& c = channels[0];
  // The numbers are 2^32 plus 10, 3 and 9, so a 32-bit conversion that wraps would yield a
  // believable rate, month and second.
  WriteFileBytes(dir.File("n.asc"),
                 "<TYPE>=CHROM\r\n<SIZE>=1\r\n<RATE>=4294967306Hz\r\n"
                 "<DATE>=4294967299- 5-1999\r\n<TIME>= 7: 8:4294967305\r\n7,0\r\r\n");
  ASSERT_EQ(Read(0, dir.File("n.asc"), true), kChromRead);
  EXPECT_EQ(c.rate_hz, 1);  // not the 10 Hz it would wrap to
  EXPECT_EQ(c.run_month, 0);
  // One bad part voids the whole date or time: day 5, year 1999 and hour 7 are readable by
  // themselves but become 0 as well.
  EXPECT_EQ(c.run_day, 0);
  EXPECT_EQ(c.run_year, 0);
  EXPECT_EQ(c.run_hour, 0);
  EXPECT_EQ(c.run_second, 0);
}

// A run longer than any the rate table allows is a file too large to load,
// not a want of memory.
TEST_F(ChromatogramFileTest, SizeBeyondTheAllocationLimitIsAFileTooLarge) {
  // The run is filled and saved before the limit drops, because its own buffer needs 100 samples.
  FillChannel(channels[0], 100);
  ASSERT_EQ(Write(0, dir.File("big.chr"), false), 1);
  const int64_t limit = SampleAllocationLimit();
  SetSampleAllocationLimit(50);
  const int result = Read(1, dir.File("big.chr"), false);
  SetSampleAllocationLimit(limit);
  EXPECT_EQ(result, kChromFailed);
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{"File " + dir.File("big.chr") + " is too large"});
  EXPECT_EQ(channels[1].sample_count, 0);
  EXPECT_TRUE(channels[1].samples.empty());
}

// A file that is there but cannot be read is no missing file: the notice
// gives the system's reason with the name.
TEST_F(ChromatogramFileTest, OpenFailuresSayWhy) {
  std::filesystem::create_directory(dir.File("folder.chr"));
  // A link that names itself can never be resolved, which gives ELOOP.
  std::filesystem::create_symlink("loop.chr", dir.File("loop.chr"));
  // Opening a FIFO for reading normally waits for a writer, so the reader has to refuse it instead
  // of hanging.
  ASSERT_EQ(::mkfifo(dir.File("fifo.chr").c_str(), 0600), 0);
  WriteFileBytes(dir.File("locked.chr"), "<TYPE>=CHROM\r\n");
  ::chmod(dir.File("locked.chr").c_str(), 0);
  struct Case {
    std::string name;
    std::string reason;
  };
  std::vector<Case> cases = {{"folder.chr", std::strerror(EISDIR)},
                             {"loop.chr", std::strerror(ELOOP)},
                             {"fifo.chr", "Not a regular file"}};
  // Root may read a file whatever its mode bits say, so this case holds only for other users.
  if (::geteuid() != 0) cases.push_back({"locked.chr", std::strerror(EACCES)});
  for (const Case& c : cases) {
    host.Clear();
    EXPECT_EQ(Read(0, dir.File(c.name), false), kChromFailed);
    EXPECT_EQ(host.Messages(), std::vector<std::string>{c.reason + "\n" + dir.File(c.name)});
  }
}

// Lines ending in a lone CR (files from systems that end lines so) load.
TEST_F(ChromatogramFileTest, TextFileWithLoneCarriageReturns) {
  // The point line has eight fields, the fewest that load; the writer puts ten and a line of seven
  // is refused.
  WriteFileBytes(dir.File("cr.asc"),
                 "<TYPE>=CHROM\r<LAB NAME>=Mac\r<SIZE>=3\r5,0\r6,0\r7,0\r"
                 "IPOINT=2,1,6,6,1,0.0,0.0,0\r");
  ASSERT_EQ(Read(0, dir.File("cr.asc"), true), kChromRead);
  const Channel& c = channels[0];
  EXPECT_EQ(c.lab_name.str(), "Mac");
  EXPECT_EQ(c.sample_count, 3);
  EXPECT_EQ(std::vector<Sample>(c.samples.begin(), c.samples.begin() + 3),
            (std::vector<Sample>{5, 6, 7}));
  EXPECT_EQ(c.ipoints.size(), 1u);
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(ChromatogramFileTest, LoadHooksAndComponentSection) {
  // -1 stands for a hook that was not called, as no channel has that index.
  int reintegrated = -1, rebuilt = -1;
  ctx.hooks.reintegrate = [&](int ch) { reintegrated = ch; };
  ctx.hooks.rebuild_loaded_peaks = [&](int ch) { rebuilt = ch; };
  const std::string body = "<TYPE>=CHROM\r\n<SIZE>=2\r\n5,0\r\r\n6,0\r\r\n";
  WriteFileBytes(dir.File("np.asc"), body + "<TYPE>=COMPONENT\r\nwhatever\r\n");
  // A file without points is integrated anew after loading. The component section is passed over
  // here because its option is still off.
  ASSERT_EQ(Read(4, dir.File("np.asc"), true), kChromRead);
  EXPECT_EQ(reintegrated, 4);
  EXPECT_EQ(rebuilt, -1);
  WriteFileBytes(dir.File("p.asc"), body + "IPOINT=2,1,6,6,1,0.0,0.0,0\r\r\n");
  // A file with points keeps them, and only the peaks are rebuilt from them.
  ASSERT_EQ(Read(5, dir.File("p.asc"), true), kChromRead);
  EXPECT_EQ(rebuilt, 5);
  EXPECT_EQ(channels[5].integrated_count, 2);

  ctx.options.load_calibration_with_data = true;
  int sections = 0;
  // The hook gets the file placed at the start of the section, so the type line is the first it
  // reads. It consumes lines until one starts with '<' or the input ends, and its result decides
  // whether the load succeeds.
  ctx.hooks.read_components = [&](InputFile& f, Channel&, const std::string&) {
    std::string line;
    f.ReadLine(line, 100);
    EXPECT_EQ(line, "<TYPE>=COMPONENT\n");
    while (f.ReadLine(line, 100) && line[0] != '<') {
    }
    ++sections;
    return true;
  };
  ASSERT_EQ(Read(4, dir.File("np.asc"), true), kChromRead);
  EXPECT_EQ(sections, 1);
}

TEST_F(ChromatogramFileTest, DetachedRecordLeavesChannelsAlone) {
  FillChannel(channels[0]);
  ASSERT_EQ(Write(0, dir.File("d.chr"), false), 1);
  Channel record;
  InitializeChannel(record, -1);
  bool called = false;
  ctx.hooks.rebuild_loaded_peaks = [&](int) { called = true; };
  // With index -1 the run goes into the given record. The file has points, but the rebuild hook
  // takes a channel index and there is none to pass.
  ASSERT_EQ(ReadChromatogram(ctx, -1, dir.File("d.chr"), &record), kChromRead);
  EXPECT_EQ(record.sample_count, 30);
  EXPECT_FALSE(called);
}

TEST_F(ChromatogramFileTest, GroupingAndTimestamp) {
  FillChannel(channels[0], 95);
  ctx.options.ascii_save_grouping = true;
  ctx.options.ascii_save_group_size = 10;
  ASSERT_EQ(Write(0, dir.File("g.asc"), true), 1);
  const std::string text = ReadFileBytes(dir.File("g.asc"));
  // 21 is the length of the last header line with its CR LF, so the data starts right behind it.
  const size_t data = text.find("<CONTROL FILENAME>=\r\n") + 21;
  const std::string lines = text.substr(data, text.find("IPOINT") - data);
  size_t count = 0;
  for (size_t p = lines.find("\r\r\n"); p != std::string::npos; p = lines.find("\r\r\n", p + 1))
    ++count;
  // 95 samples make nine full groups of ten; the remaining five are not written.
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(lines.substr(0, 6), "-50,0\r");  // mean of -500..400

  ctx.options.ascii_save_grouping = false;
  ctx.options.ascii_save_timestamp = true;
  ctx.options.short_date_format = "%d.%m.%Y";
  ASSERT_EQ(Write(0, dir.File("t.asc"), true), 1);
  const std::string t = ReadFileBytes(dir.File("t.asc"));
  // Each sample's time is the start of the run plus its offset. Unlike in the header, the parts
  // are padded with zeros.
  EXPECT_NE(t.find("-500,0,05.03.1999,07:08:09\r\r\n"), std::string::npos);
  // Sample 30 at 10 Hz is 50 milli-minutes, 3 s later.
  EXPECT_NE(t.find("2500,0,05.03.1999,07:08:12\r\r\n"), std::string::npos);
}

TEST_F(ChromatogramFileTest, SaveBothFormatsAndThumbnails) {
  FillChannel(channels[0]);
  ctx.options.save_both_formats = true;
  ctx.options.save_thumbnails = true;
  std::vector<std::string> thumbnails;
  ctx.hooks.write_thumbnail = [&](const Channel&, const std::string& p) {
    thumbnails.push_back(p);
    return true;
  };
  ASSERT_EQ(Write(0, dir.File("RUN.CHR"), false), 1);
  EXPECT_TRUE(FileExists(dir.File("RUN.CHR")));
  EXPECT_TRUE(FileExists(dir.File("RUN.ASC")));
  // The hook runs once for each file written, and both names lead to the same thumbnail path.
  EXPECT_EQ(thumbnails, (std::vector<std::string>{dir.File("RUN.THU"), dir.File("RUN.THU")}));
  // The second file must be a complete text version of the run, not just exist.
  ASSERT_EQ(Read(1, dir.File("RUN.ASC"), true), kChromRead);
  ExpectSameRun(channels[0], channels[1]);
}

TEST_F(ChromatogramFileTest, ProtectedOrUnwritableTargets) {
  FillChannel(channels[0]);
  const std::string path = dir.File("P.CHR");
  ctx.options.ascii = false;
  // The last argument leaves the new file read-only.
  ASSERT_EQ(WriteChromatogram(ctx, 0, path, false, true), 1);
  const std::string before = ReadFileBytes(path);
  // Changes the run, so that a file replaced in spite of its protection would differ from the
  // bytes kept above.
  channels[0].samples[0] = 42;
  EXPECT_EQ(WriteChromatogram(ctx, 0, path, false, false), 0);  // read-only now
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(host.CallsOf(HostCallKind::Notice).size(), 1u);

  // A folder that does not exist: post-run saving falls back to the program's folder.
  ctx.options.program_dir = dir.path();
  // The file name is kept and only the folder is exchanged.
  ASSERT_EQ(WriteChromatogram(ctx, 0, dir.File("nowhere/X.CHR"), true, false), 1);
  EXPECT_TRUE(FileExists(dir.File("X.CHR")));
}

// The extension is cut at the first dot, not the last, so "a.b.c" becomes "a.CHR". A name without
// a dot stays as it is, and the result is also stored in the channel.
TEST_F(ChromatogramFileTest, DefaultName) {
  Channel& c = channels[0];
  c.data_file = "RUN7.CHR";
  EXPECT_EQ(DefaultChromatogramName(c, true), "RUN7.ASC");
  EXPECT_EQ(c.data_file.str(), "RUN7.ASC");
  c.data_file = "a.b.c";
  EXPECT_EQ(DefaultChromatogramName(c, false), "a.CHR");
  c.data_file = "NODOT";
  EXPECT_EQ(DefaultChromatogramName(c, false), "NODOT");
}

TEST_F(ChromatogramFileTest, BinaryOfSizeZeroAndBodyStartingWithFF) {
  Channel& c = channels[0];
  // Room for one sample but a count of 0: the writer must go by the count, not the capacity.
  ASSERT_TRUE(channels.AllocateSampleBuffer(c, 1, host));
  c.sample_count = 0;
  ASSERT_EQ(Write(0, dir.File("z.chr"), false), 1);
  const std::string bin = ReadFileBytes(dir.File("z.chr"));
  // The file ends with its last header line, 21 bytes long, with no data or points behind it.
  EXPECT_EQ(bin.substr(bin.size() - 21), "<CONTROL FILENAME>=\r\n");
  ASSERT_EQ(Read(1, dir.File("z.chr"), false), kChromRead);
  EXPECT_EQ(channels[1].sample_count, 0);

  // An FF byte read as a signed char is -1, the value InputFile::Peek gives at the end of the
  // input. A reader that confuses the two would take this file for one without data.
  c.samples[0] = -1;  // FF FF FF FF right after the header
  c.sample_count = 1;
  ASSERT_EQ(Write(0, dir.File("f.chr"), false), 1);
  ASSERT_EQ(Read(1, dir.File("f.chr"), false), kChromRead);
  EXPECT_EQ(channels[1].samples[0], -1);
}

}  // namespace
}  // namespace corv
