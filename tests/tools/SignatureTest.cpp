/*
 * Builds signatures from short peak lists and checks what is kept, how times and areas are scaled,
 * how peaks are numbered, and what the files look like when written and read back. SetPeaks puts
 * the list into a channel table and Make turns that table into a signature, so those tests need no
 * file. The file tests work in a temporary folder. A headless host records the calls made to it,
 * which lets them tell a silent refusal from a reported one.
 */
#include "tools/Signature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/ComponentEntry.h"
#include "core/Messages.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

struct TestPeak {
  double area;
  int32_t apex;  // samples at 1 Hz: 60 per minute
  // Null leaves the record without a component, which gives its signature peak an empty name.
  const char* component = nullptr;
};

// Channel 1 at 1 Hz with the given peak records; components live in the
// channel's table so that records can point at them.
void SetPeaks(ChannelTable& table, const std::vector<TestPeak>& peaks, int channel = 0) {
  Channel& c = table[channel];
  table[0].rate_hz = 1;
  // Records go first because they point into the components cleared on the next line.
  c.peak_results.Clear();
  c.components.clear();
  for (const TestPeak& p : peaks) {
    PeakRecord r;
    r.quant_area = p.area;
    r.apex = p.apex;
    if (p.component != nullptr) {
      c.components.emplace_back();
      c.components.back().name = p.component;
      // The record keeps this address while later peaks add components, so the container must not
      // move its elements as it grows.
      r.component = &c.components.back();
    }
    c.peak_results.Insert(r);
  }
}

std::optional<Signature> Make(const std::vector<TestPeak>& peaks) {
  ChannelTable table;
  SetPeaks(table, peaks);
  // The table ends with this function, so the signature has to own what it keeps, names included.
  return MakeSignature(table[0], table.timing_rate());
}

TEST(SignatureTest, OnePerCentOfTheTotalIsLeftOut) {
  struct Case {
    const char* name;
    std::vector<TestPeak> peaks;
    // The first two lists total 100, so the limit is an area of 1: the two peaks of exactly 1 drop
    // out and leave 2, while those of 1.5 stay and make 4.
    size_t kept;
  } cases[] = {
      {"exactly one per cent is out", {{49, 60}, {49, 120}, {1, 180}, {1, 240}}, 2},
      {"just above one per cent is in", {{48, 60}, {49, 120}, {1.5, 180}, {1.5, 240}}, 4},
      {"records without a value count for nothing", {{50, 60}, {NO_VALUE, 90}, {50, 120}}, 2},
  };
  for (const Case& c : cases) {
    const std::optional<Signature> s = Make(c.peaks);
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(s->peaks.size(), c.kept) << c.name;
  }
  EXPECT_FALSE(Make({})) << "no records, no signature";
}

// The weighted centre is (0.5*1 + 1*2 + 0.5*3.016) / 2 = 2.004 minutes and the weighted deviation
// about 0.713. Dividing by three deviations puts the first peak near -0.47 and the last near 0.47.
TEST(SignatureTest, StandardizesTimesAroundTheWeightedCentre) {
  // Apexes at 1, 2 and 3 minutes (60 samples a minute at 1 Hz); the areas
  // weigh the middle peak double.
  const std::optional<Signature> s = Make({{50, 60, "a,b"}, {100, 120}, {50, 181}});
  ASSERT_TRUE(s);
  ASSERT_EQ(s->peaks.size(), 3u);
  EXPECT_TRUE(s->matchable);
  EXPECT_EQ(s->peaks[0].name, "a,b");
  EXPECT_EQ(s->peaks[1].name, "");
  EXPECT_DOUBLE_EQ(s->peaks[2].time, 3.016) << "181 samples are 3016 milli-minutes, truncated";
  double weight = 0, mean = 0, var = 0;
  for (const SignaturePeak& p : s->peaks) {
    weight += p.rel_area;
    mean += p.rel_area * p.std_time;
    var += p.rel_area * p.std_time * p.std_time;
  }
  // Relative areas are fractions of the largest peak, not of the total: 100 gives 1 and 50 gives
  // 0.5.
  EXPECT_DOUBLE_EQ(s->peaks[1].rel_area, 1.0);
  EXPECT_DOUBLE_EQ(s->peaks[0].rel_area, 0.5);
  EXPECT_NEAR(mean / weight, 0, 1e-12);
  EXPECT_NEAR(std::sqrt(var / weight), 1.0 / 3, 1e-12) << "three deviations make one unit";
  EXPECT_EQ(s->map_slope, 1.0);
  EXPECT_EQ(s->map_offset, 0.0);
}

// These lists have no spread in time or no positive area to scale by. They still give a signature,
// unlike an empty list, but one marked as not matchable.
TEST(SignatureTest, SignaturesWithoutPatternMatchNothing) {
  struct Case {
    const char* name;
    std::vector<TestPeak> peaks;
  } cases[] = {
      {"a single kept peak", {{100, 60}}},
      {"all kept peaks at one time", {{100, 60}, {50, 60}}},
      {"no positive area", {{-100, 60}, {-1, 120}, {-1, 180}}},
  };
  for (const Case& c : cases) {
    const std::optional<Signature> s = Make(c.peaks);
    ASSERT_TRUE(s) << c.name;
    EXPECT_FALSE(s->matchable) << c.name;
    for (const SignaturePeak& p : s->peaks) {
      // A zero deviation or a largest area that is not positive must not be divided by, or NaN or
      // infinity would end up in the peaks.
      EXPECT_TRUE(std::isfinite(p.std_time) && std::isfinite(p.rel_area)) << c.name;
      EXPECT_EQ(p.std_time, 0) << c.name;
    }
  }
}

TEST(SignatureTest, NumbersInSizeOrder) {
  Signature s;
  for (double area : {0.5, 1.0, 0.0, 0.5, -0.2, 0.7}) s.peaks.push_back({.rel_area = area});
  // A leftover rank, set so that the reset to 0 below can be seen.
  s.rank = 3;
  NumberPeaks(s);
  EXPECT_EQ(s.size_order, (std::vector<int32_t>{1, 5, 0, 3})) << "equal areas keep list order";
  std::vector<int32_t> numbers;
  for (const SignaturePeak& p : s.peaks) numbers.push_back(p.number);
  // A number is the peak's place in size_order counted from 1: index 5 comes second and gets 2.
  // Zero and negative areas get 0 and are not counted in peak_count.
  EXPECT_EQ(numbers, (std::vector<int32_t>{3, 1, 0, 4, 0, 2}));
  EXPECT_EQ(s.peak_count, 4);
  EXPECT_EQ(s.rank, 0);
}

TEST(SignatureTest, FileBytesAndReadBack) {
  test::TempDir dir;
  HeadlessHost host;
  Signature s;
  // The fields are written in another order than declared here: area, time, relative area,
  // standardized time, name. The comma in the name would end the field early, so it is written as
  // an underscore.
  s.peaks.push_back({.time = 1.5, .area = 1234.5, .std_time = -0.25, .rel_area = 1, .name = "a,b"});
  s.peaks.push_back({.time = 2, .area = 10, .std_time = 0.125, .rel_area = 0.0081, .name = ""});
  const std::string path = dir.File("RUN1.CHRSIG");
  ASSERT_TRUE(WriteSignature(s, path, host));
  EXPECT_EQ(test::ReadFileBytes(path),
            "\xEF\xBB\xBF<TYPE>=SIGNATURE\r\n<VERSION>=1\r\n"
            "PEAK,1234.500000,1.500000,1.000000,-0.250000,a_b,\r\r\n"
            "PEAK,10.000000,2.000000,0.008100,0.125000,*,\r\r\n");

  const std::optional<Signature> back = ReadSignature(path, host);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "RUN1") << "the file name without folder and extension";
  ASSERT_EQ(back->peaks.size(), 2u);
  EXPECT_EQ(back->peaks[0].name, "a_b") << "underscores stay";
  EXPECT_EQ(back->peaks[1].name, "*") << "the empty mark stays";
  EXPECT_EQ(back->peaks[0].area, 1234.5);
  // The values fit in the six decimals written, so they read back exactly and can be compared
  // without a tolerance.
  EXPECT_EQ(back->peaks[1].rel_area, 0.0081);
  EXPECT_EQ(back->peaks[0].std_time, -0.25);
  EXPECT_EQ(back->map_slope, 1.0);
}

TEST(SignatureTest, ReadsBodies) {
  // Version 7 and bare line feeds show that the reader takes more than the exact form
  // WriteSignature produces.
  const std::string head = "<TYPE>=SIGNATURE\n<VERSION>=7\n";
  const std::string long_name(50, 'n');
  // The last two cases rest on pieces of 254 characters. In the final one "PEAK,1,2,3,4,a," is 15
  // characters and the filler 239, so the piece is full before the line feed, which is then read
  // as an empty line and ends the body.
  struct Case {
    const char* name;
    std::string body;
    int peaks;  // -1: no signature
    std::string first_name = {};
  } cases[] = {
      {"no PEAK lines", "", 0},
      {"other lines are skipped", "COMMENT,1\nPEAK,1,2,3,4,x,\n", 1, "x"},
      {"an empty line ends the body", "PEAK,1,2,3,4,x,\n\nPEAK,1,2,3,4,y,\n", 1, "x"},
      {"three numbers discard the file", "PEAK,1,2,3,4,x,\nPEAK,1,2,3,x,\n", -1},
      {"a name field left empty", "PEAK,1,2,3,4,,\n", 1, ""},
      {"a name without its comma", "PEAK,1,2,3,4\n", 1, ""},
      // A name running to the line end stops there: written back with its
      // line end, it would split its own line in two.
      {"a name without its end comma", "PEAK,1,2,3,4,x\r\n", 1, "x"},
      {"a name before a lone CR", "PEAK,1,2,3,4,x\rPEAK,1,2,3,4,y,\n", 2, "x"},
      {"names are cut to 44", "PEAK,1,2,3,4," + long_name + ",\n", 1, std::string(44, 'n')},
      // fgets-sized pieces: the rest of a long line is a line of its own.
      {"a long line's rest is read as a line", std::string(254, 'x') + "PEAK,1,2,3,4,r,\n", 1, "r"},
      {"a line of 254 ends the body with its line end",
       "PEAK,1,2,3,4,a," + std::string(239, 'z') + "\nPEAK,1,2,3,4,b,\n", 1, "a"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    // A new host for each case, so the calls checked at the end are this file's own.
    HeadlessHost host;
    const std::string path = dir.File("CASE.CHRSIG");
    test::WriteFileBytes(path, head + c.body);
    const std::optional<Signature> s = ReadSignature(path, host);
    EXPECT_EQ(s ? static_cast<int>(s->peaks.size()) : -1, c.peaks) << c.name;
    if (s && !s->peaks.empty()) {
      EXPECT_EQ(s->peaks[0].name, c.first_name) << c.name;
    }
    EXPECT_TRUE(host.calls().empty() || host.calls()[0].kind == HostCallKind::Trace) << c.name;
  }
}

TEST(SignatureTest, FilesThatDoNotRead) {
  test::TempDir dir;
  HeadlessHost host;
  EXPECT_FALSE(ReadSignature(dir.File("MISSING.CHRSIG"), host));
  EXPECT_TRUE(host.calls().empty()) << "a file that cannot be opened is skipped silently";
  test::WriteFileBytes(dir.File("C.CHRSIG"), "<TYPE>=CONTROL\nPEAK,1,2,3,4,x,\n");
  EXPECT_FALSE(ReadSignature(dir.File("C.CHRSIG"), host));
  // The same host served the missing file, so one call here also shows that the first read added
  // none.
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].text, Message(msg::kNotCorrectType, {dir.File("C.CHRSIG")}));
}

TEST(SignatureTest, BaseNames) {
  // The extension goes when at least two characters stand before the dot: "AB.CHR" is cut, "A.CHR"
  // stays whole.
  const std::pair<const char*, const char*> cases[] = {
      {"RUN001.CHR", "RUN001"}, {"A.CHR", "A.CHR"}, {"AB.CHR", "AB"}, {"", ""},
      {"样品一.CHR", "样品一"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SignatureBaseName(in), out) << in;
}

TEST(SignatureTest, SavesWithAndWithoutAsking) {
  test::TempDir dir;
  ChannelTable table;
  table[0].data_file = "RUN001.CHR";
  SetPeaks(table, {{50, 60}, {100, 120}});
  HeadlessHost host;
  // A null chooser means nobody is asked: the file goes into the given folder, named after the
  // channel's data file.
  EXPECT_EQ(SaveSignature(table, 0, host, nullptr, dir.path()), SaveSignatureResult::kSaved);
  EXPECT_TRUE(ReadSignature(dir.File("RUN001.CHRSIG"), host));

  std::string offered;
  const ChooseSignatureFile cancel = [&](const std::string& base) {
    offered = base;
    // An empty optional is how the chooser says the user cancelled.
    return std::optional<std::string>();
  };
  EXPECT_EQ(SaveSignature(table, 0, host, &cancel), SaveSignatureResult::kCancelled);
  EXPECT_EQ(offered, "RUN001");
  const ChooseSignatureFile pick = [&](const std::string&) {
    return std::optional<std::string>(dir.File("mine.chrsig"));
  };
  EXPECT_EQ(SaveSignature(table, 0, host, &pick), SaveSignatureResult::kSaved);
  EXPECT_TRUE(ReadSignature(dir.File("mine.chrsig"), host));

  SetPeaks(table, {});
  HeadlessHost quiet;
  EXPECT_EQ(SaveSignature(table, 0, quiet, nullptr, dir.path()), SaveSignatureResult::kNoPeaks);
  EXPECT_TRUE(quiet.calls().empty()) << "the post-run step says nothing";
  HeadlessHost asked;
  // With a chooser somebody is there to read it, so the same lack of peaks now also gives a
  // warning.
  EXPECT_EQ(SaveSignature(table, 0, asked, &pick), SaveSignatureResult::kNoPeaks);
  ASSERT_EQ(asked.calls().size(), 1u);
  EXPECT_EQ(asked.calls()[0].kind, HostCallKind::Warn);
  EXPECT_EQ(asked.calls()[0].text, "No peaks");
}

}  // namespace
}  // namespace corv
