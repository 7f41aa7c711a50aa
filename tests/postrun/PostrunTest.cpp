// The post-run sequence of one channel, on a stored run in a scratch folder.

#include "postrun/Postrun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ChromatogramFile.h"
#include "core/FileIO.h"
#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Channel 1 acquired one minute at 10 Hz with one peak at 0.5 min.
class PostrunTest : public ::testing::Test {
 protected:
  // Fills the channel directly instead of acquiring: 600 samples are 60 s at 10 Hz, matching a run
  // length of 1000 thousandths of a minute. The curve is a flat 1000 with a Gaussian 100000 high
  // centred on sample 300. Files go to the scratch folder, so tests can check them by name.
  PostrunTest()
      : chromatograms{channels, host, ChromatogramOptions{}, ChromatogramHooks{}},
        results{channels, method, host, MeasureContext{}},
        ctx(channels, method, host, chromatograms, results) {
    ctx.integration.host = &host;
    ctx.last_files_path = dir.File("LASTFILE.KVO");
    ctx.failed_email_dir = dir.File("FailedEmails");
    method.overall.data_file_path = dir.path();
    Channel& c = channels[0];
    c.active = c.acquiring = 1;
    c.rate_hz = 10;
    c.integrate = 1;
    c.data_file = "RUN1.CHR";
    c.run_length = 1000;
    EXPECT_TRUE(channels.AllocateSampleBuffer(c, 600, host));
    for (int i = 0; i < 600; ++i)
      c.samples[static_cast<size_t>(i)] =
          static_cast<Sample>(1000 + 100000 * std::exp(-std::pow((i - 300) / 8.0, 2)));
    c.sample_count = 600;
  }

  Channel& ch() { return channels[0]; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }

  // Declared first and so destroyed last: the folder outlives the objects that hold paths into it.
  TempDir dir;
  HeadlessHost host;
  ChannelTable channels;
  ControlFile method;
  ChromatogramContext chromatograms;
  ResultsContext results;
  // Must stay below the members its constructor takes, since members are initialised in
  // declaration order.
  PostrunContext ctx;
};

TEST_F(PostrunTest, SequenceIntegratesSavesWritesResultsLogAndLastFiles) {
  ch().data_file = "RUN1";  // no extension: saved as RUN1.CHR, results in RUN1.RES
  ch().postrun_save_data = 1;
  ch().postrun_save_results = 1;
  ch().postrun_add_results_log = 1;
  ch().log_filename = "RUNS.LOG";
  RunPostrun(ctx, 0);
  EXPECT_EQ(ch().peak_results.size(), 1u);
  EXPECT_EQ(ch().postrun_busy, 0);
  const PostrunOutputs& out = ctx.outputs[0];
  EXPECT_EQ(out.data_path, dir.File("RUN1.CHR"));
  EXPECT_EQ(out.results_path, dir.File("RUN1.RES"));
  EXPECT_EQ(out.log_path, dir.File("RUNS.LOG"));
  EXPECT_TRUE(Exists("RUN1.CHR") && Exists("RUN1.RES") && Exists("RUNS.LOG"));
  // A UTF-8 byte order mark, then six lines ending in CR LF, one for each channel. The name
  // appears as it was entered, without the .CHR that the saved file received.
  EXPECT_EQ(ReadFileBytes(dir.File("LASTFILE.KVO")), "\xEF\xBB\xBFRUN1\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_TRUE(host.Messages().empty());
}

// A read-only data file sends the save to the program's folder, and the
// outputs name the file that was written there.
TEST_F(PostrunTest, SaveFallingBackToTheProgramFolderReportsWhereItWent) {
  std::filesystem::create_directory(dir.File("program"));
  chromatograms.options.program_dir = dir.File("program");
  WriteFileBytes(dir.File("RUN1.CHR"), "old");
  ASSERT_TRUE(SetReadOnly(dir.File("RUN1.CHR")));
  ch().postrun_save_data = 1;
  RunPostrun(ctx, 0);
  EXPECT_EQ(ctx.outputs[0].data_path, dir.File("program/RUN1.CHR"));
  EXPECT_TRUE(Exists("program/RUN1.CHR"));
  // The old bytes show that the fallback wrote elsewhere and did not replace the protected file.
  EXPECT_EQ(ReadFileBytes(dir.File("RUN1.CHR")), "old");
}

TEST_F(PostrunTest, NothingHappensToAChannelThatIsNotAcquiring) {
  ch().acquiring = 0;
  ch().postrun_save_data = 1;
  RunPostrun(ctx, 0);
  EXPECT_FALSE(Exists("RUN1.CHR"));
  // The early exit also covers the list of last files, not just the outputs the channel asked for.
  EXPECT_FALSE(Exists("LASTFILE.KVO"));
  // Except channel 1 while the queue reprocesses stored runs.
  ctx.queue_reprocessing = [] { return true; };
  RunPostrun(ctx, 0);
  EXPECT_TRUE(Exists("RUN1.CHR"));
}

TEST_F(PostrunTest, ProtectedRunIsSavedBeforeIntegrationAndNotSentByFtp) {
  // Protection moves the save ahead of integration. The file therefore has all 600 samples but no
  // integration points, and the data path for FTP stays empty although ftp_send_data is set.
  method.overall.protect_run = 1;
  ch().postrun_save_data = 1;
  ch().ftp_send_data = 1;
  ch().data_file = "RUN1.ASC";
  FtpFiles sent;
  ctx.hooks.send_ftp = [&](int, const FtpFiles& files) {
    sent = files;
    return false;
  };
  RunPostrun(ctx, 0);
  // The ending chose the text variant; no integration points were in it yet.
  const std::string saved = ReadFileBytes(dir.File("RUN1.ASC"));
  EXPECT_THAT(saved, HasSubstr("<SIZE>=600"));
  EXPECT_THAT(saved, ::testing::Not(HasSubstr("IPOINT")));
  EXPECT_TRUE(sent.data_path.empty());
  EXPECT_FALSE(chromatograms.options.ascii);  // the method's format is back
}

TEST_F(PostrunTest, EmailAlwaysWritesTheResultsAndPictureItAttaches) {
  // Mode 2 mails after every run, while mode 1 in the next test waits for an alarm.
  // postrun_save_results is not set here, so the results file exists only because the mail
  // attaches it.
  ch().postrun_email = 2;
  ch().instrument = "GC-1";
  std::vector<std::string> pictures;
  ResultsEmail mail;
  ctx.hooks.save_picture = [&](int, const std::string& path) {
    pictures.push_back(path);
    return true;
  };
  ctx.hooks.send_email = [&](int, const ResultsEmail& e, std::string&) {
    mail = e;
    return true;
  };
  RunPostrun(ctx, 0);
  EXPECT_TRUE(Exists("RUN1.RES"));
  EXPECT_THAT(pictures, ElementsAre(dir.File("RUN1.JPG")));
  EXPECT_EQ(mail.subject, "Corvantile GC-1");
  // The body counts channels from 1, whereas the hooks receive the index counted from 0. Paths in
  // the body match the attachments.
  EXPECT_EQ(mail.body, "Channel: 1\r\nResults file: " + dir.File("RUN1.RES") +
                           "\r\nImage file: " + dir.File("RUN1.JPG") + "\r\n");
  EXPECT_THAT(mail.attachments, ElementsAre(dir.File("RUN1.RES"), dir.File("RUN1.JPG")));
}

TEST_F(PostrunTest, EmailOnAlarmOnlyWhenAnAlarmWentOff) {
  ch().postrun_email = 1;
  int sent = 0;
  // The comma expression counts the call and then reports success, so no failure notice gets mixed
  // in.
  ctx.hooks.send_email = [&](int, const ResultsEmail&, std::string&) { return ++sent, true; };
  ctx.hooks.check_alarms = [](int) { return false; };
  RunPostrun(ctx, 0);
  EXPECT_EQ(sent, 0);
  ctx.hooks.check_alarms = [](int) { return true; };
  // The same channel settings now send one mail; only the answer of check_alarms differs from the
  // first pass.
  RunPostrun(ctx, 0);
  EXPECT_EQ(sent, 1);
}

TEST_F(PostrunTest, FailedEmailIsShownAndItsResultsKeptBesideTheSettings) {
  ch().postrun_email = 2;
  ctx.hooks.send_email = [](int, const ResultsEmail&, std::string& error) {
    // The hook passes its reason back through the reference parameter, and the sequence appends it
    // to "Email failed: ".
    error = "connection refused";
    return false;
  };
  RunPostrun(ctx, 0);
  const auto notices = host.CallsOf(HostCallKind::Notice);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "Email failed: connection refused");
  EXPECT_EQ(notices[0].number, 10);
  std::vector<std::string> kept;
  // The test does not fix the name of the kept file, so it lists the folder. It checks only the
  // length, 36 characters plus four for ".res", and the content, which must equal RUN1.RES byte
  // for byte.
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("FailedEmails")))
    kept.push_back(entry.path().filename().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_THAT(kept[0], EndsWith(".res"));
  EXPECT_EQ(kept[0].size(), 36u + 4u);
  EXPECT_EQ(ReadFileBytes(dir.File("FailedEmails/" + kept[0])),
            ReadFileBytes(dir.File("RUN1.RES")));
}

TEST_F(PostrunTest, CommandQuitInAnyCaseClosesTheProgramOthersAreStarted) {
  bool closed = false;
  ctx.hooks.close_program = [&] { closed = true; };
  ch().postrun_command = "notify-send done";
  RunPostrun(ctx, 0);
  EXPECT_FALSE(closed);
  ASSERT_EQ(host.CallsOf(HostCallKind::StartProgram).size(), 1u);
  EXPECT_EQ(host.CallsOf(HostCallKind::StartProgram)[0].text, "notify-send done");
  // Lower case still counts as the quit command. It goes to close_program and not to the host, so
  // the count of started programs stays at one, and the host is left in unattended mode.
  ch().postrun_command = "quit";
  RunPostrun(ctx, 0);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(host.unattended());
  EXPECT_EQ(host.CallsOf(HostCallKind::StartProgram).size(), 1u);
}

TEST_F(PostrunTest, CopyGoesToAnotherChannelNeverToItself) {
  ch().postrun_copy = 1;
  // Source and target are both index 0, so the copy must be skipped and the 600 samples survive.
  ch().copy_channel = 0;
  RunPostrun(ctx, 0);
  EXPECT_EQ(channels[0].sample_count, 600);
  ch().copy_channel = 3;
  // The target's own integrate flag decides whether the copied data is integrated there, which is
  // why its peak list is filled below.
  channels[3].integrate = 1;
  RunPostrun(ctx, 0);
  EXPECT_EQ(channels[3].sample_count, 600);
  EXPECT_EQ(channels[3].samples, channels[0].samples);
  EXPECT_EQ(channels[3].rate_hz, 10);
  EXPECT_EQ(channels[3].peak_results.size(), 1u);  // integrated there
  // A channel in the middle of its own run keeps it.
  ch().copy_channel = 4;
  // The running flag alone protects the target: its sample count stays 0 although a copy was
  // requested.
  channels[4].running = 1;
  RunPostrun(ctx, 0);
  EXPECT_EQ(channels[4].sample_count, 0);
}

TEST_F(PostrunTest, SmoothingRunsInPlaceWithTheMethodSettingsOrLeavesTheDataAndSaysWhy) {
  ch().postrun_smooth = 1;
  ch().samples[100] += 5000;                 // a one-sample spike on the flat
  method.overall.smooth_source_channel = 3;  // the step smooths the finished channel itself
  method.overall.smooth_target_channel = 4;
  method.overall.smooth_type = 2;
  // Width 2 gives a window of 2 + 1 + 2 = 5 points, too few for the six coefficients of an order 5
  // polynomial. The step must then leave every sample alone and report the reason as a trace, not
  // as a message.
  method.overall.smooth_width = 2;
  method.overall.smooth_order = 5;
  const std::vector<Sample> raw = ch().samples;
  RunPostrun(ctx, 0);
  EXPECT_EQ(ch().samples, raw);
  std::vector<std::string> traces;
  for (const HostCall& call : host.calls()) {
    if (call.kind == HostCallKind::Trace) traces.push_back(call.text);
  }
  EXPECT_THAT(traces,
              testing::Contains("Savitzky-Golay order 5 needs a filter width of at least 3"));
  // Order 2 fits the five-point window. The earlier pass changed nothing, so this one still starts
  // from the raw spike of 5000.
  method.overall.smooth_order = 2;
  RunPostrun(ctx, 0);
  // (−3, 12, 17, 12, −3) / 35 over the spike; two samples away the value
  // would dip below the window's smallest sample and is held there.
  EXPECT_EQ(ch().samples[98], 1000);
  // Integer division makes this 1000 + 1714 = 2714, and the spike itself becomes 1000 + 2428 =
  // 3428. Two samples away the filter would give about 571, hence the limit at 1000.
  EXPECT_EQ(ch().samples[99], 1000 + 12 * 5000 / 35);
  EXPECT_EQ(ch().samples[100], 1000 + 17 * 5000 / 35);
  EXPECT_EQ(ch().sample_count, 600);
  EXPECT_TRUE(channels[4].samples.empty());
  EXPECT_EQ(ch().peak_results.size(), 1u);
}

TEST_F(PostrunTest, NamelessRunWritesNoHiddenResultsFile) {
  ch().data_file = "";
  ch().postrun_save_results = 1;
  ch().postrun_add_results_log = 1;  // without a log name either
  RunPostrun(ctx, 0);
  // Adding the results extension to a missing run name would leave just ".RES", a hidden file on
  // Unix. The step is skipped silently and its output path stays empty.
  EXPECT_FALSE(Exists(".RES"));
  EXPECT_TRUE(ctx.outputs[0].results_path.empty());
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(PostrunTest, SequenceAskedForDuringAnotherWaitsUntilItEnds) {
  // Channel index 1 must count as acquiring, or its sequence would be skipped when its turn comes.
  channels[1].acquiring = 1;
  std::vector<std::string> order;
  ctx.hooks.send_wits = [&](int k) {
    order.push_back("wits " + std::to_string(k));
    if (k == 0) RunPostrun(ctx, 1);  // a tick inside a notice's message loop
    order.push_back("after " + std::to_string(k));
  };
  RunPostrun(ctx, 0);
  // The nested call returns at once, because "after 0" comes before "wits 1". The request is kept
  // and runs when the first sequence is finished, so two sequences never interleave here.
  EXPECT_THAT(order, ElementsAre("wits 0", "after 0", "wits 1", "after 1"));
  EXPECT_FALSE(ctx.in_sequence);
}

TEST_F(PostrunTest, MeasuredComponent420DrivesTheProgramsOfChannels2And3) {
  ComponentEntry& c = ch().components.emplace_back();
  c.number = 420;
  c.channel = 0;
  // The peak at 0.5 min is 500 in thousandths of a minute, in the middle of this window.
  c.window_start = 400;
  c.window_end = 600;
  ctx.integration.results = nullptr;
  // An empty optional means there is no calculated value, so the peak's amount of 12.5 becomes the
  // output.
  ctx.hooks.calc8 = [](int, const PeakRecord&) { return std::optional<double>(); };
  // Identification needs the component results pass: give the record its
  // component by hand after integration, through the WITS step.
  ctx.hooks.send_wits = [&](int) {
    // This works because the hook runs after integration has created the peaks and before the
    // sequence looks for component 420.
    for (PeakRecord& r : ch().peak_results) {
      r.component = &c;
      r.amount = 12.5;
    }
  };
  RunPostrun(ctx, 0);
  // Indexes 1 and 2 are channels 2 and 3 in the test's name; index 3 is checked below to stay
  // untouched.
  for (int k : {1, 2}) {
    EXPECT_EQ(channels[k].output_override, 1) << k;
    EXPECT_DOUBLE_EQ(channels[k].output_override_value, 12.5) << k;
  }
  EXPECT_EQ(channels[3].output_override, 0);
  // A Calc8 expression's value wins over the amount.
  ctx.hooks.calc8 = [](int, const PeakRecord&) { return std::optional<double>(7.25); };
  RunPostrun(ctx, 0);
  EXPECT_DOUBLE_EQ(channels[1].output_override_value, 7.25);
}

TEST_F(PostrunTest, PostrunAllChannelsRunsEachAsAcquiringAndRestores) {
  // Clearing the flag everywhere means a plain RunPostrun would skip these channels, so the
  // command has to set it temporarily and put it back.
  for (Channel& c : channels) c.acquiring = 0;
  std::vector<int> wits;
  std::vector<bool> unattended;
  ctx.hooks.send_wits = [&](int k) {
    wits.push_back(k);
    // Sampled inside the hook because unattended mode lasts only for the duration of the command;
    // afterwards the host is attended again.
    unattended.push_back(host.unattended());
  };
  RunPostrunAllChannels(ctx);
  EXPECT_THAT(wits, ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_THAT(unattended, ::testing::Each(true));
  EXPECT_FALSE(host.unattended());
  for (const Channel& c : channels) EXPECT_EQ(c.acquiring, 0);
}

TEST_F(PostrunTest, AssignRunFileNameFollowsListIncrementAndProtection) {
  // These two files are what the protected and list cases collide with; no other name in the table
  // exists on disk.
  WriteFileBytes(dir.File("A03.CHR"), "x");
  WriteFileBytes(dir.File("B.CHR"), "x");
  struct Case {
    const char* name;
    const char* data_file;
    bool list, increment, protect;
    int counter;
    const char* expected;
  };
  // The counter picks the list entry and wraps: 4 with three names gives entry 1, B.CHR, which
  // exists and so becomes B01.CHR under protection. Without a list, auto-increment always applies,
  // so RUN.CHR becomes RUN01.CHR though it is unused. With a list it applies only to an existing
  // file, so C.CHR stays as it is.
  const std::vector<Case> cases = {
      {"kept", "A03.CHR", false, false, false, 0, "A03.CHR"},
      {"protected existing", "A03.CHR", false, false, true, 0, "A04.CHR"},
      {"increment", "RUN.CHR", false, true, false, 0, "RUN01.CHR"},
      {"list entry", "X.CHR", true, false, false, 1, "B.CHR"},
      {"list entry exists, increment", "X.CHR", true, true, false, 1, "B01.CHR"},
      {"list entry new, increment", "X.CHR", true, true, false, 2, "C.CHR"},
      {"list entry exists, protected", "X.CHR", true, false, true, 4, "B01.CHR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call replaces data_file in place, so each case sets its input again.
    ch().data_file = c.data_file;
    ch().postrun_use_filename_list = c.list;
    ch().postrun_filename_list = "A.CHR|B.CHR|C.CHR";
    ch().postrun_autoincrement = c.increment;
    method.overall.postrun_overwrite_protect = c.protect;
    AssignRunFileName(ctx, 0, c.counter);
    EXPECT_EQ(ch().data_file.str(), c.expected);
  }
}

}  // namespace
}  // namespace corv::test
