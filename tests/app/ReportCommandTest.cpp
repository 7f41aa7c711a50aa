// corvantile-cli report and process --pdf: real PDF files, rasterised with
// pdftoppm to see that their pages exist and carry ink.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "tests/app/GaussianRun.h"
#include "tests/support/RealData.h"

namespace corv::cli {
// Both commands are declared by hand here, so a change to their parameters has to be repeated here
// or the tests no longer link.
int RunReport(const CliArgs& args, std::ostream& out, std::ostream& err);
int RunProcess(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

// A method printing the sample line, the chart and the table of channel 1;
// `limits` are its print limits (five minutes, 0 to 60 mV for the Gaussian run).
std::string WriteReportMethod(const test::TempDir& dir, const std::string& limits =
                                                            "<CHANNEL 1 PRINT MAX>=60\n"
                                                            "<CHANNEL 1 PRINT STOP>=5000\n") {
  // The name is fixed, so one directory holds one such method at a time.
  const std::string path = dir.File("REPORT.CON");
  // `limits` replaces the default pair as a whole: a caller that passes its own lines has to give
  // PRINT MAX and PRINT STOP again, as the HPLC test does.
  test::WriteFileBytes(path,
                       "<TYPE>=CONTROL\n"
                       "<CHANNEL 1 INTEGRATE>=1\n"
                       "<CHANNEL 1 SAMPLE>=Gaussian test\n"
                       "<CHANNEL 1 PRINT HEADER>=1\n"
                       "<CHANNEL 1 PRINT FIELD 17 HEADER>=1\n"
                       "<CHANNEL 1 PRINT CHROM>=1\n"
                       "<CHANNEL 1 PRINT MIN>=0\n"
                       "<CHANNEL 1 PRINT REPORT>=1\n"
                       "<CHANNEL 1 PRINT FIELDS>=F1,2,4,5\n" +
                           limits);
  return path;
}

// The share of dark pixels of each page, from pdftoppm's grey pictures.
std::vector<double> InkPerPage(const test::TempDir& dir, const std::string& pdf) {
  // pdftoppm takes a prefix, not a file name, and appends the page number and the extension
  // itself.
  const std::string prefix = dir.File("page");
  // Grey output gives one byte per pixel, and 30 dots an inch keep the pictures small: a letter
  // page becomes 255 by 330 pixels. The single quotes keep a path with blanks one shell word.
  const std::string command = "pdftoppm -gray -r 30 '" + pdf + "' '" + prefix + "'";
  // A PDF that cannot be converted yields no pages, which the callers see as a wrong size or an
  // empty vector.
  if (std::system(command.c_str()) != 0) return {};
  std::vector<double> ink;
  for (int page = 1;; ++page) {
    std::string name;
    // pdftoppm pads the page number to the width of the page count, so page 1 is "page-1" in a
    // short file but "page-01" in one of twelve pages. From page 10 on, the first two forms give
    // the same name, which does no harm.
    for (const char* form : {"%s-%d.pgm", "%s-%02d.pgm", "%s-%03d.pgm"}) {
      char text[512];
      std::snprintf(text, sizeof text, form, prefix.c_str(), page);
      if (std::filesystem::exists(text)) name = text;
    }
    // The first number without a picture ends the document, so the size of the result is the page
    // count.
    if (name.empty()) break;
    std::ifstream in(name, std::ios::binary);
    // A binary PGM starts with its magic, width, height and largest grey value as text, followed
    // by the raw pixels.
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Exactly one whitespace byte parts the header from the pixels, and >> leaves it in the
    // stream. Without this read every pixel would move by one place.
    in.get();
    std::string pixels(static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    size_t dark = 0;
    // In a PGM 0 is black, so ink is what lies below mid grey. The cast matters where char is
    // signed: a light pixel of 200 would read as -56 and count as dark.
    for (char p : pixels) dark += static_cast<unsigned char>(p) < 128;
    // A header that could not be read leaves width and height at 0; such a page counts as blank
    // instead of dividing by zero.
    ink.push_back(pixels.empty() ? 0.0
                                 : static_cast<double>(dark) / static_cast<double>(pixels.size()));
  }
  return ink;
}

// The shell's own lookup answers through its exit status, with its output thrown away. Tests that
// need pictures ask this first and skip, rather than fail, on a machine without the tool.
bool HavePdftoppm() {
  return std::system("command -v pdftoppm > /dev/null 2>&1") == 0;
}

TEST(ReportCommandTest, WritesTheReportAsAPdfWithInkOnItsPage) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  test::TempDir dir;
  CliArgs args;
  args.positional = {test::WriteGaussianRun(dir)};
  args.options = {{"method", WriteReportMethod(dir)}, {"pdf", dir.File("G.pdf")}};
  std::ostringstream out, err;
  // The text the command wrote to `err` goes into the failure message, as a bare return code would
  // not tell which step failed.
  ASSERT_EQ(RunReport(args, out, err), 0) << err.str();
  EXPECT_EQ(test::ReadFileBytes(dir.File("G.pdf")).substr(0, 5), "%PDF-");
  // No partial file may be left beside the target after a successful run.
  EXPECT_FALSE(std::filesystem::exists(dir.File("G.pdf.part")));
  const std::vector<double> ink = InkPerPage(dir, dir.File("G.pdf"));
  // The size is asserted before `ink[0]` is read, since a failed conversion returns an empty
  // vector.
  ASSERT_EQ(ink.size(), 1u);  // five inches of chart and a short table
  // On a letter page of 255 by 330 pixels this share is some 168 dark pixels, so a blank page
  // fails.
  EXPECT_GT(ink[0], 0.002);
}

// Separates two kinds of failure: a wrong command line throws UsageError, while a sound one whose
// files cannot be read or written returns 1. No pictures are made, so this test runs without
// pdftoppm.
TEST(ReportCommandTest, RefusesBadArgumentsAndUnwritablePdfs) {
  test::TempDir dir;
  const std::string run = test::WriteGaussianRun(dir);
  const std::string method = WriteReportMethod(dir);
  struct Case {
    std::vector<std::pair<std::string, std::string>> options;
    // True where UsageError is expected, false where the command should return 1.
    bool usage;
  };
  // In order: no method, no PDF name, a channel out of range, a PDF in a folder that does not
  // exist, and a method file that does not exist.
  const Case cases[] = {
      {{{"pdf", dir.File("a.pdf")}}, true},
      {{{"method", method}}, true},
      {{{"method", method}, {"pdf", dir.File("a.pdf")}, {"channel", "7"}}, true},
      {{{"method", method}, {"pdf", dir.File("no/such/dir/a.pdf")}}, false},
      {{{"method", dir.File("NONE.CON")}, {"pdf", dir.File("a.pdf")}}, false},
  };
  for (const Case& c : cases) {
    CliArgs args;
    args.positional = {run};
    args.options = c.options;
    std::ostringstream out, err;
    if (c.usage)
      EXPECT_THROW(RunReport(args, out, err), UsageError);
    else
      EXPECT_EQ(RunReport(args, out, err), 1);
  }
  // Four of the five cases name this file as their target, so one check after the loop shows that
  // none of them left it behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.pdf")));
}

// With process, `pdf` is a flag without a path, and the name comes from each run: A.CHR gives
// A.PDF. Two runs and two jobs let both reports be made in the same call.
TEST(ReportCommandTest, ProcessWritesAReportBesideEachResultsFile) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  test::TempDir dir;
  CliArgs args;
  args.positional = {test::WriteGaussianRun(dir, "A.CHR"), test::WriteGaussianRun(dir, "B.CHR")};
  args.options = {{"method", WriteReportMethod(dir)}, {"jobs", "2"}};
  args.flags = {"pdf"};
  std::ostringstream out, err;
  ASSERT_EQ(RunProcess(args, out, err), 0) << err.str();
  for (const char* name : {"A.PDF", "B.PDF"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    const std::vector<double> ink = InkPerPage(dir, dir.File(name));
    ASSERT_FALSE(ink.empty()) << name;
    EXPECT_GT(ink[0], 0.002) << name;
  }
}

TEST(ReportCommandTest, RealRunPrintsOverSeveralPages) {
  CORV_SKIP_WITHOUT_REAL_DATA();
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  test::TempDir dir;
  // The 40-minute HPLC run at 2 Hz, stored as a chromatogram file.
  {
    ChannelTable channels;
    HeadlessHost host;
    ChromatogramContext ctx{channels, host, {}, {}};
    Channel& c = channels[0];
    const std::vector<int32_t> samples =
        test::ReadTextExport(test::RealDataDir() + "/hplcpy_sample.txt");
    ASSERT_FALSE(samples.empty());
    c.rate_hz = 2;
    // The buffer has to exist before the copy, and `sample_count` is set by hand afterwards. Forty
    // minutes at 2 Hz come to 40 * 60 * 2 = 4800 samples.
    channels.AllocateSampleBuffer(c, static_cast<int64_t>(samples.size()), host);
    std::copy(samples.begin(), samples.end(), c.samples.begin());
    c.sample_count = static_cast<int32_t>(samples.size());
    WriteChromatogram(ctx, 0, dir.File("HPLC.CHR"), false, false);
  }
  CliArgs args;
  args.positional = {dir.File("HPLC.CHR")};
  // The stop is in thousandths of a minute, so 40000 covers the whole run.
  args.options = {{"method", WriteReportMethod(dir,
                                               "<CHANNEL 1 RATE>=2Hz\n"
                                               "<CHANNEL 1 PRINT STOP>=40000\n"
                                               "<CHANNEL 1 PRINT MAX>=200\n"
                                               "<CHANNEL 1 PRINT FIELDS PEAK>=F2\n")},
                  {"pdf", dir.File("HPLC.pdf")}};
  std::ostringstream out, err;
  ASSERT_EQ(RunReport(args, out, err), 0) << err.str();
  // Forty minutes at an inch a minute on pages of some ten inches.
  const std::vector<double> ink = InkPerPage(dir, dir.File("HPLC.pdf"));
  // Forty inches on pages of ten make at least four; the lower bound leaves room for pages that
  // hold less chart.
  ASSERT_GE(ink.size(), 4u) << err.str();
  // Each page has to carry ink, also the later ones; the bar is half that of the single-page test.
  for (double share : ink) EXPECT_GT(share, 0.001);
}

}  // namespace
}  // namespace corv::cli
