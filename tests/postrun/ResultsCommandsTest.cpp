// The results window's file commands: Save results file with its question
// and its unattended form, the results log's text and clearing, and the
// decimals written back to the settings file.

#include "postrun/ResultsCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/IntegrationPoint.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/HeadlessHost.h"
#include "quant/ResultColumn.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the commands on one channel with a single peak. The host answers the questions from a
// script and records the messages, and Save() plays the file dialog.
class ResultsCommandsTest : public ::testing::Test {
 protected:
  ResultsCommandsTest() : results{channels, method, host, {}} {
    Channel& c = channels[0];
    c.rate_hz = 1;
    c.data_file = "RUN1.CHR";
    c.log_filename = "CH1.LOG";
    // Data files and logs are looked for in this directory, so whatever the commands write stays
    // in the temporary folder.
    method.overall.data_file_path = dir.path();
    // Area is the only report column, so finding "12.5" in a file shows that the peak's row was
    // written.
    method.reports[0].report_fields = {kColArea};
    PeakRecord r;
    r.apex = 60;
    r.raw_area = r.area = r.quant_area = 12.5;
    c.peak_results.Insert(r);
    LoadReportPrecision(method.reports, nullptr);
  }

  // Saves through a dialog that answers `chosen`, remembering its request.
  bool Save(const std::string& chosen, ResultsForm form) {
    // The dialog is a callback that runs inside the command: it keeps the request for the test to
    // examine and returns the chosen path, where an empty one means cancelled.
    return SaveResultsFileCommand(
        results, 0,
        [&](const ResultsFileRequest& r) {
          request = r;
          return chosen;
        },
        form);
  }

  TempDir dir;
  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  ResultsContext results;
  ResultsFileRequest request;
};

TEST_F(ResultsCommandsTest, SaveAsksInTheDataDirectoryForTheDataFileAsRes) {
  EXPECT_FALSE(Save("", ResultsForm::AsHost));  // cancelled
  EXPECT_EQ(request.title, "Save results file");
  EXPECT_EQ(request.dir, dir.path());
  // The proposed name is the data file's with its ending exchanged: RUN1.CHR becomes RUN1.RES.
  EXPECT_EQ(request.proposed, "RUN1.RES");
  EXPECT_FALSE(std::filesystem::exists(dir.File("RUN1.RES")));
}

TEST_F(ResultsCommandsTest, SaveAsksBeforeReplacingTheFileItWillReallyWrite) {
  WriteFileBytes(dir.File("OUT.RES"), "old");
  host.ScriptAnswer(Answer::No);
  // A name with another ending is written as .RES: that file is asked about.
  EXPECT_FALSE(Save(dir.File("OUT.CHR"), ResultsForm::AsHost));
  ASSERT_EQ(host.Messages().size(), 1u);
  // The message names OUT.RES although OUT.CHR was chosen, so the ending must be settled before
  // the check for an existing file; otherwise OUT.RES would be replaced unasked.
  EXPECT_EQ(host.Messages()[0], dir.File("OUT.RES") + " already exists - overwrite?");
  EXPECT_EQ(ReadFileBytes(dir.File("OUT.RES")), "old");
  host.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(Save(dir.File("OUT.CHR"), ResultsForm::AsHost));
  EXPECT_THAT(ReadFileBytes(dir.File("OUT.RES")), HasSubstr("12.5"));
}

TEST_F(ResultsCommandsTest, UnattendedFormIsWrittenWithoutChangingTheHost) {
  ASSERT_TRUE(Save(dir.File("A.RES"), ResultsForm::AsHost));
  // The <PEAKS> section tells the two forms apart: only the unattended one contains it.
  EXPECT_THAT(ReadFileBytes(dir.File("A.RES")), Not(HasSubstr("<PEAKS>")));
  ASSERT_TRUE(Save(dir.File("B.RES"), ResultsForm::Unattended));
  EXPECT_THAT(ReadFileBytes(dir.File("B.RES")), HasSubstr("\r\r\n<PEAKS>\r\r\n"));
  // The form belongs to this one save; the host must still count as attended afterwards.
  EXPECT_FALSE(host.unattended());
}

TEST_F(ResultsCommandsTest, LogTextIsTheWholeLogWithSpareLinesOrNothing) {
  EXPECT_EQ(ResultsLogPath(results, 0), dir.File("CH1.LOG"));
  // A missing log gives no text at all, which callers can tell apart from a log that is there.
  EXPECT_FALSE(ResultsLogText(dir.File("CH1.LOG"), 2));
  WriteFileBytes(dir.File("CH1.LOG"), "\xEF\xBB\xBFRUN1.CHR\t1\r\nRUN2.CHR\t2\r\n");
  // The three bytes of the UTF-8 mark are removed, and the 2 asks for two empty lines at the end.
  EXPECT_EQ(ResultsLogText(dir.File("CH1.LOG"), 2), "RUN1.CHR\t1\r\nRUN2.CHR\t2\r\n\r\n\r\n");
  channels[0].log_filename = "";
  // Without a log name the path stays empty; joining it to the directory would yield the directory
  // itself.
  EXPECT_EQ(ResultsLogPath(results, 0), "");
}

TEST_F(ResultsCommandsTest, ClearingTheLogAsksFirstAndAMissingLogIsNoError) {
  WriteFileBytes(dir.File("CH1.LOG"), "line\r\n");
  host.ScriptAnswer(Answer::No);
  EXPECT_FALSE(ClearResultsLog(results, 0));
  EXPECT_EQ(host.Messages().at(0), "Are you sure you want to clear the results log?");
  EXPECT_TRUE(std::filesystem::exists(dir.File("CH1.LOG")));
  host.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(ClearResultsLog(results, 0));
  EXPECT_FALSE(std::filesystem::exists(dir.File("CH1.LOG")));
  // Forgets the earlier questions, so the count below covers this call alone.
  host.Clear();
  host.ScriptAnswer(Answer::Yes);
  // The log was deleted above, so there is nothing to remove; the result is still success, since
  // no log is left.
  EXPECT_TRUE(ClearResultsLog(results, 0));
  EXPECT_EQ(host.Messages().size(), 1u);  // the question only
  // A folder of the log's name is reported and left alone.
  std::filesystem::create_directory(dir.File("CH1.LOG"));
  host.ScriptAnswer(Answer::Yes);
  EXPECT_FALSE(ClearResultsLog(results, 0));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("CH1.LOG")));
}

TEST_F(ResultsCommandsTest, ChangedDecimalsAreWrittenBackAndReadAtTheNextStart) {
  SettingsFile settings(dir.File("MELDRIX.INI"));
  // Gives channel 2's Height a value of its own in the file, so the load below has one entry to
  // read while the other columns keep their built-in decimals.
  settings.WriteString(settings::kPrecisionSection, "Height (channel 2)", "1");
  std::array<ReportSettings, kChannelCount> reports;
  LoadReportPrecision(reports, &settings);
  ReportSettings& two = reports[1];
  two.decimals[kColArea] = 2;    // changed from the built-in decimals
  two.decimals[kColHeight] = 1;  // as the file says already
  SaveReportPrecision(two, 1, settings);
  // Only the changed column is written, under the key for its channel. The fallback of -1 in these
  // reads stands for a missing key, so the shared "Area" and "Area %" entries were not created.
  EXPECT_EQ(settings.ReadInt(settings::kPrecisionSection, "Area (channel 2)", -1), 2);
  EXPECT_EQ(settings.ReadInt(settings::kPrecisionSection, "Area", -1), -1);
  EXPECT_EQ(settings.ReadInt(settings::kPrecisionSection, "Area %", -1), -1);
  std::array<ReportSettings, kChannelCount> again;
  LoadReportPrecision(again, &settings);
  // Compares all of the channel's columns: the written value, the one already in the file and the
  // built-in ones must survive together.
  EXPECT_EQ(again[1].decimals, two.decimals);
}

}  // namespace
}  // namespace corv::test
