// The real program reprocessing small generated runs with a two-component
// method whose first component has a calibration curve.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/cli/CliCommand.h"
#include "core/ChromatogramFile.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::cli {
// Called directly only for the usage errors, which arrive as exceptions; the other tests start the
// real program.
int RunProcess(const CliArgs& args, std::ostream& out, std::ostream& err);

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Empty lines inside the text are kept, but a final line end adds no extra entry. A CR before the
// line end stays in the line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at every comma and knows nothing of quotes: the quotes stay in the cell, and a quoted
// comma would split it. An empty cell after a last comma is not returned.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::istringstream in(row);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

// The lines of a results file without their CR CR LF ends.
std::vector<std::string> ResultLines(const std::string& results) {
  std::vector<std::string> lines = Lines(results);
  for (std::string& line : lines)
    while (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// The rows after "<PEAKS>" of a results file.
std::vector<std::string> PeakRows(const std::string& results) {
  std::vector<std::string> rows;
  bool in_peaks = false;
  for (const std::string& line : ResultLines(results)) {
    // The row is added before the flag is updated, so the "<PEAKS>" line itself is left out and
    // everything after it, to the end of the file, is taken.
    if (in_peaks) rows.push_back(line);
    in_peaks = in_peaks || line == "<PEAKS>";
  }
  return rows;
}

class ProcessCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir;

  // Each run has its own height, so results swapped between files would differ. Runs with a client
  // alternate with runs without one, so a client carried over from the run before would show in B
  // or D.
  void SetUp() override {
    WriteRun("A.CHR", 40000, "Acme");
    WriteRun("B.CHR", 80000, "");
    WriteRun("C.CHR", 60000, "Zenith");
    WriteRun("D.CHR", 20000, "");
    // The windows are in thousandths of a minute and hold the peaks at 2 and 6 minutes. Early
    // takes its curve from M1.CAL; Late has "*" in that place and gets none.
    test::WriteFileBytes(dir.File("M.CPT"),
                         "<TYPE>=COMPONENT\r\n"
                         "1,Early,1500,2500,0,ppm,M1.CAL\r\n"
                         "2,Late,5500,6500,0,mg,*\r\n");
    // Average calibration factor 100: the amount is the area over 100.
    test::WriteFileBytes(dir.File("M1.CAL"),
                         "<TYPE>=CALIBRATION\r\n<CALIB LEVEL 1>=10,1000\r\n"
                         "<CALIB LEVEL 2>=20,2000\r\n");
    // The method gives its component file by bare name and this folder as the data path. Channel 1
    // is the one set to be active and integrated, with that component file.
    test::WriteFileBytes(dir.File("M.CON"), "<TYPE>=CONTROL\r\n<DATA FILE PATH>=" + dir.path() +
                                                "\r\n<CHANNEL 1 ACTIVE>=1\r\n"
                                                "<CHANNEL 1 INTEGRATE>=1\r\n"
                                                "<CHANNEL 1 COMP FILE>=M.CPT\r\n");
  }

  // Ten minutes at 1 Hz with peaks at 2 and 6 minutes; `client` is stored
  // only when it is not empty.
  void WriteRun(const std::string& name, double height, const std::string& client) {
    ChannelTable channels;
    HeadlessHost host;
    ChromatogramContext ctx{channels, host, {}, {}};
    Channel& c = channels[0];
    channels.AllocateSampleBuffer(c, 600, host);
    for (int i = 0; i < 600; ++i) {
      const double a = (i - 120.0) * (i - 120.0) / 40.0;
      const double b = (i - 360.0) * (i - 360.0) / 60.0;
      // The second peak is half as high, and each peak has faded to nothing where the other has
      // its top. For A.CHR that makes 41000 at sample 120 and 21000 at sample 360.
      c.samples[static_cast<size_t>(i)] =
          static_cast<Sample>(1000 + height * std::exp(-a) + 0.5 * height * std::exp(-b));
    }
    c.sample_count = 600;
    c.client = client;
    ASSERT_EQ(WriteChromatogram(ctx, 0, dir.File(name), false, false), 1);
  }

  // Standard output comes through the pipe and error text through a file, so a warning cannot get
  // into JSON that a test parses. If the pipe cannot be opened, the status stays -1.
  ProgramRun Run(const std::string& arguments) {
    ProgramRun run;
    // An empty settings file: the defaults, not the build's MELDRIX.INI.
    test::WriteFileBytes(dir.File("empty.ini"), "");
    const std::string command = std::string(CORV_CLI_PATH) + " process " + arguments +
                                " --settings " + dir.File("empty.ini") + " 2>" + dir.File("err");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buf{};
    // Read to the end before closing: a program still writing to a closed pipe would be stopped by
    // a signal, and its status would be wrong.
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;)
      run.out.append(buf.data(), n);
    // This waits for the program to end, so the error file is complete when it is read below.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = test::ReadFileBytes(dir.File("err"));
    return run;
  }

  std::string Files(const std::vector<std::string>& names) const {
    std::string text;
    // The space after each name, the last included, lets a caller append options directly.
    for (const std::string& n : names) text += dir.File(n) + " ";
    return text;
  }
};

TEST_F(ProcessCommandTest, WritesEveryResultsFileWithAmountsFromTheCurve) {
  std::filesystem::create_directory(dir.File("out"));
  const ProgramRun run = Run(Files({"A.CHR", "B.CHR"}) + "--method " + dir.File("M.CON") +
                             " --out " + dir.File("out") + " --jobs 1");
  ASSERT_EQ(run.status, 0) << run.err;
  // The report has one line per file, in the order given on the command line.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                dir.File("A.CHR") + " -> " + dir.File("out/A.RES") + " (2 peaks)",
                dir.File("B.CHR") + " -> " + dir.File("out/B.RES") + " (2 peaks)"}));

  const std::string a = test::ReadFileBytes(dir.File("out/A.RES"));
  const std::vector<std::string> rows = PeakRows(a);
  ASSERT_EQ(rows.size(), 2u) << a;
  const std::vector<std::string> early = Cells(rows[0]);
  // Guards the reads of cells 4 and 6 below, the area and the external amount.
  ASSERT_GT(early.size(), 6u);
  EXPECT_EQ(early[0], "\"Early\"");
  const double area = std::stod(early[4]);
  EXPECT_GT(area, 0);
  // Both numbers were printed as decimal text, so the comparison leaves room for rounding.
  EXPECT_NEAR(std::stod(early[6]), area / 100, 1e-3);  // External: from the curve
  EXPECT_EQ(Cells(rows[1])[0], "\"Late\"");
  // Nothing is written beside the inputs when DIR is given.
  EXPECT_FALSE(std::filesystem::exists(dir.File("A.RES")));
}

// Workers keep their method from file to file: whatever the order and the
// number of workers, every results file is the one a fresh load gives.
TEST_F(ProcessCommandTest, ReusedMethodsGiveTheResultsOfAFreshLoad) {
  const std::string method = "--method " + dir.File("M.CON");
  std::map<std::string, std::string> fresh;
  for (const char* name : {"A", "B", "C", "D"}) {
    // Each file gets a program start of its own, so no method state can carry over. The results
    // land beside the inputs, where the batches below write too, so the bytes are kept in memory.
    ASSERT_EQ(Run(Files({std::string(name) + ".CHR"}) + method).status, 0);
    fresh[name] = test::ReadFileBytes(dir.File(std::string(name) + ".RES"));
    // Makes sure there is a peak list to compare; otherwise two equally empty results would agree.
    ASSERT_NE(fresh[name].find("<PEAKS>"), std::string::npos);
  }
  EXPECT_EQ(ResultLines(fresh["A"])[1], "Acme");
  EXPECT_EQ(ResultLines(fresh["B"])[1], "");  // in a batch, not the client of the run before
  // One worker takes all four files in turn, two or three share them, and with three at least one
  // worker has to take a second file.
  for (const char* jobs : {"1", "2", "3"}) {
    SCOPED_TRACE(jobs);
    const ProgramRun run =
        Run(Files({"A.CHR", "B.CHR", "C.CHR", "D.CHR"}) + method + " --json --jobs " + jobs);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = nlohmann::json::parse(run.out);
    ASSERT_EQ(doc.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      // The JSON entries follow the command line, whichever worker finishes first.
      EXPECT_EQ(doc[i]["file"], dir.File(name + ".CHR"));
      EXPECT_EQ(doc[i]["results_file"], dir.File(name + ".RES"));
      EXPECT_EQ(doc[i]["peaks"], 2);
      EXPECT_EQ(doc[i]["ok"], true);
      // Compared byte for byte, line ends included.
      EXPECT_EQ(test::ReadFileBytes(dir.File(name + ".RES")), fresh[name]) << name;
    }
  }
}

TEST_F(ProcessCommandTest, FailedFilesAreReportedAndTheOthersProcessed) {
  // The header announces a size of 1000000 but only five bytes follow, so the file opens and then
  // fails while being read.
  test::WriteFileBytes(dir.File("BAD.CHR"), "<TYPE>=CHROM\r\n<SIZE>=1000000\r\nshort");
  const ProgramRun run = Run(Files({"MISSING.CHR", "BAD.CHR", "A.CHR"}) + "--json --jobs 2 " +
                             "--method " + dir.File("M.CON"));
  // One failed file is enough for status 1, although the good file, placed last, is still
  // processed and gets its results.
  EXPECT_EQ(run.status, 1);
  const auto doc = nlohmann::json::parse(run.out);
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc[0]["ok"], false);
  // A failed file keeps its entry in the list, with null in place of a results path.
  EXPECT_TRUE(doc[0]["results_file"].is_null());
  EXPECT_EQ(doc[1]["ok"], false);
  EXPECT_EQ(doc[2]["ok"], true);
  EXPECT_NE(run.err.find(dir.File("MISSING.CHR") + " was not processed"), std::string::npos);
  EXPECT_NE(run.err.find(dir.File("BAD.CHR") + " was not processed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("BAD.RES")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("A.RES")));

  // Without its method nothing is processed.
  const ProgramRun no_method = Run(Files({"A.CHR"}) + "--method " + dir.File("NONE.CON"));
  // A method that cannot be loaded fails the whole run, and the message must name it.
  EXPECT_EQ(no_method.status, 1);
  EXPECT_NE(no_method.err.find("NONE.CON"), std::string::npos);
}

TEST(ProcessCommandUsageTest, UsageErrors) {
  // The job count must be at least 1 and a number to its last character, so "2x" is not read as 2.
  // The flag "job" is close to the real option "jobs" but is refused, not ignored.
  const std::vector<CliArgs> cases = {
      {.options = {{"method", "M.CON"}}},  // no files
      {.positional = {"A.CHR"}},           // no method
      {.positional = {"A.CHR"}, .options = {{"method", "M.CON"}, {"jobs", "0"}}},
      {.positional = {"A.CHR"}, .options = {{"method", "M.CON"}, {"jobs", "2x"}}},
      {.positional = {"A.CHR"}, .options = {{"method", "M.CON"}}, .flags = {"job"}},
  };
  for (const CliArgs& args : cases) {
    std::ostringstream out, err;
    EXPECT_THROW(RunProcess(args, out, err), UsageError);
  }
}

}  // namespace
}  // namespace corv::cli
