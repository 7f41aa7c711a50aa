// The print dialogs and the desktop's print jobs, on the offscreen platform:
// each dialog stores what it shows and Cancel keeps the method as it was; a
// job goes to the device the method names, shows the abort window, holds
// the printer-busy flag only while it should, stops on Cancel, says once
// when it failed, and waits for a job already printing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/Messages.h"
#include "method/SettingsKeys.h"
#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiFixture.h"
#include "ui/ComponentDialogs.h"
#include "ui/EventDialogs.h"
#include "ui/PrintDialogs.h"
#include "ui/Printers.h"
#include "ui/Printing.h"
#include "ui/ProgramDialogs.h"
#include "ui/QtHost.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {
namespace {

// A printer that only remembers its name and its documents.
class FakePrinter : public view::PrintDevice {
 public:
  explicit FakePrinter(std::string name) : name_(std::move(name)) {}
  view::DeviceCaps Caps() const override { return {4800, 6600, 203, 279, 600, 600, 2, true}; }
  std::string Name() const override { return name_; }
  // The document and page calls only report success, so no failure in these tests starts at the
  // device's document handling; a test that wants one returns it from the job's own print
  // function.
  bool StartDocument(std::string_view) override { return true; }
  bool StartPage() override { return true; }
  bool EndPage() override { return true; }
  bool EndDocument() override { return true; }
  void AbortDocument() override {}
  void SetPenStyle(int, view::PenStyle) override {}
  void SetOrigin(int, int) override {}
  void DrawBitmap(const view::Rect&, const view::Bitmap&) override { ++bitmaps; }
  // One count for all instances, because the runner creates and owns the device and the test has
  // no pointer to it afterwards. It carries over between tests, so a test sets it to 0 before
  // counting.
  static inline int bitmaps = 0;
  void FillRect(const view::Rect&, view::Color) override {}
  void Rectangle(const view::Rect&, view::Color) override {}
  void SetPen(view::Color) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void Ellipse(const view::Rect&) override {}
  void Text(int, int, std::string_view) override {}
  void TextInRect(const view::Rect&, std::string_view, view::TextAlign) override {}
  view::TextSize TextExtent(std::string_view t) override {
    return {static_cast<int>(t.size()) * 50, 100};
  }
  view::TextMetrics Metrics() override { return {100, 10}; }
  // The font is kept so that code which reads CurrentFont, changes the font and puts the old one
  // back gets the same font again.
  void SetFont(const view::Font& f) override { font_ = f; }
  view::Font CurrentFont() const override { return font_; }
  void SetTextColor(view::Color) override {}
  void SetXor(bool) override {}
  void SetClip(const view::Rect&) override {}
  void ClearClip() override {}
  bool CopyToBitmap(const view::Rect&, view::Bitmap&) override { return false; }

 private:
  std::string name_;
  view::Font font_;
};

// Runs a PrintRunner on a real Station with everything outside it replaced: printers, PDF files,
// the file question and the focus come from the members below, which a test changes before it runs
// a job. What the runner did is read back from the logs told, opened, asked and windows, each in
// the order of events.
class PrintTest : public ::testing::Test {
 protected:
  PrintTest() {
    RegisterUiTexts();
    // Questions and notices are both logged in told and answered Ok at once, so an empty told
    // shows that a job ended without a word to the user.
    host.intercept_question = [this](const Question& q) -> std::optional<Answer> {
      told.push_back(q.text);
      return Answer::Ok;
    };
    host.intercept_notice = [this](const std::string& text, int) -> std::optional<Answer> {
      told.push_back(text);
      return Answer::Ok;
    };
    // PDF files that post-run work names by itself are expected in this folder; the alarm page's
    // test checks for the path.
    station.method().overall.data_file_path = dir.path();
    PrintSeams& s = runner.seams();
    // The lambdas read the members when they are called, not when they are set, so a test can
    // still change the printers, the default or the focus after the runner is wired.
    s.printers = [this] { return printers; };
    s.default_printer = [this] { return default_printer; };
    s.open_printer = [this](const std::string& name) -> std::unique_ptr<view::PrintDevice> {
      opened.push_back(name);
      return std::make_unique<FakePrinter>(name);
    };
    // The prefix keeps a PDF file apart from a printer in the one log: "pdf:/tmp/chosen.pdf"
    // against "Office".
    s.open_pdf = [this](const std::string& path) -> std::unique_ptr<view::PrintDevice> {
      opened.push_back("pdf:" + path);
      return std::make_unique<FakePrinter>(path);
    };
    // Logs the path the runner proposes and replies with pdf_answer, so a test can tell the
    // proposal from the path finally opened.
    s.ask_pdf_path = [this](const std::string& proposed) {
      asked.push_back(proposed);
      return pdf_answer;
    };
    s.program_has_focus = [this] { return focused; };
    // Logs the text the window opens with. Nothing is added when the runner opens no abort window,
    // which is how the tests for work in the background check for its absence.
    s.abort_window_opened = [this](AbortWindow& w) { windows.push_back(w.what().toStdString()); };
    // Joins the runner to the station. Some tests then reach it through the station's
    // printer_busy, print_report and print_message hooks instead of calling Run.
    runner.WireStation();
  }

  // The order of these members matters. The station's settings path is built from dir and the
  // runner refers to the station, so each must be declared after what it uses; destruction in
  // reverse then ends the runner before the station and removes the folder last.
  corv::test::TempDir dir;
  QtHost host;
  FakeClock clock;
  Station station{host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")}};
  PrintRunner runner{station};
  std::vector<std::string> printers{"Office", "Lab"};
  std::string default_printer = "Office";
  std::string pdf_answer;
  bool focused = true;
  std::vector<std::string> told, opened, asked, windows;
};

// Builds an attended job. The text in what is the first one the abort window shows, and pdf_path
// is only a proposal, used when the method prints to PDF. A test sets unattended itself.
PrintJob Job(std::string what, Printout print) {
  PrintJob job;
  job.what = std::move(what);
  job.print = std::move(print);
  job.pdf_path = "/data/RUN1.PDF";
  return job;
}

// The method's printer wins if it is installed, then the default, then the first in the list.
// Printing to PDF needs no installed printer, so it is chosen even with an empty list, where a
// printer's name gives None.
TEST(PrintDeviceChoiceTest, MethodPrinterThenDefaultThenFirst) {
  using K = DeviceChoice::Kind;
  const std::vector<std::string> two{"Office", "Lab"};
  struct Case {
    const char* name;
    std::vector<std::string> printers;
    std::string fallback;
    DeviceChoice expected;
  } cases[] = {
      {"Lab", two, "Office", {K::Printer, "Lab"}},
      {"Gone", two, "Office", {K::Printer, "Office"}},  // a printer since removed
      {"", two, "Office", {K::Printer, "Office"}},
      {"", two, "", {K::Printer, "Office"}},  // no default: the first one
      {"Print to PDF", two, "Office", {K::Pdf, ""}},
      {"Print to PDF", {}, "", {K::Pdf, ""}},
      {"Lab", {}, "", {K::None, ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDevice(c.name, c.printers, c.fallback), c.expected) << c.name;
}

// The flag is read through the hook acquisition itself uses, at three moments: before the job sets
// it, after it does, and once Run has returned. The expected values are false, true, false.
TEST_F(PrintTest, JobGoesToTheMethodsPrinterAndHoldsTheBusyFlagOnlyWhileEndingAPage) {
  station.method().overall.printer_name = "Lab";
  const auto busy = station.acquisition().hooks.printer_busy;
  ASSERT_TRUE(busy);
  std::vector<bool> seen;
  const auto outcome = runner.Run(Job("Events", [&](PrintContext& ctx, view::PrintDevice& d) {
    EXPECT_EQ(d.Name(), "Lab");
    seen.push_back(busy());
    *ctx.printer_busy = true;  // the layout ends a page
    seen.push_back(busy());
    ctx.status("Header");
    // The abort window exists while the print function runs, and ctx.status has replaced its text
    // by now. The log therefore holds "Events" from the opening and "Header" from here.
    windows.push_back(runner.abort_window()->what().toStdString());
    return PrintOutcome::Printed;  // left set: the runner clears it
  }));
  EXPECT_EQ(outcome, PrintOutcome::Printed);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(busy());
  EXPECT_EQ(opened, std::vector<std::string>{"Lab"});
  EXPECT_EQ(windows, (std::vector<std::string>{"Events", "Header"}));
  EXPECT_EQ(runner.abort_window(), nullptr);
  EXPECT_TRUE(told.empty());
}

// The program's report is the command line's: the logo of [Display] Logo
// on top, and channel 1's peaks rebuilt from its points before printing.
TEST_F(PrintTest, ReportPrintsTheLogoAfterRebuildingThePeaks) {
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString(dir.File("LOGO.PNG"))));
  station.settings().Write(settings::kDisplayLogo, "LOGO.PNG");  // beside the settings file
  Channel& c = station.channels()[0];
  PeakRecord stale;  // no point makes it
  stale.apex = 10;
  c.peak_results.Insert(stale);
  FakePrinter::bitmaps = 0;
  EXPECT_EQ(runner.Run(ReportJob(station, 0, false)), PrintOutcome::Printed);
  EXPECT_EQ(FakePrinter::bitmaps, 1);
  // The channel has no points, so rebuilding its peaks leaves none. Had the report used the stored
  // list as it was, the inserted peak would still be there.
  EXPECT_TRUE(c.peak_results.empty());
}

// The width and height of the first page's MediaBox, in points.
std::pair<int, int> MediaBoxOf(const std::string& pdf) {
  // Searches the raw bytes, so it relies on the page's entry standing in the file as plain text. A
  // missing or unreadable box gives 0 by 0, which matches no case and so fails the comparison.
  const size_t at = pdf.find("/MediaBox [");
  if (at == std::string::npos) return {0, 0};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (std::sscanf(pdf.c_str() + at, "/MediaBox [%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4)
    return {0, 0};
  // Rounded because metric paper has no whole size in points: A4 is 210 by 297 mm, about 595.28 by
  // 841.89 points, and becomes 595 by 842.
  return {static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
}

// A PDF is written on the paper and orientation chosen in Printer setup,
// and without a choice on the user's locale's paper, upright.
TEST_F(PrintTest, PdfPaperFollowsPrinterSetupElseTheLocale) {
  struct Case {
    const char* locale;
    std::optional<QPageLayout> chosen;
    std::pair<int, int> media_box;
  };
  const auto chosen = [](QPageSize::PageSizeId id, QPageLayout::Orientation o) {
    return std::optional<QPageLayout>(QPageLayout(QPageSize(id), o, QMarginsF()));
  };
  // The cases without a choice come first, because nothing in the loop takes a kept page setup
  // back and one kept earlier could count for them too. French in Canada gets Letter, so the
  // territory decides and not the language. Landscape Letter swaps 612 by 792 into 792 by 612.
  const Case cases[] = {
      {"en_US.UTF-8", std::nullopt, {612, 792}},  // Letter
      {"de_DE.UTF-8", std::nullopt, {595, 842}},  // A4
      {"fr_CA.UTF-8", std::nullopt, {612, 792}},
      {"C", std::nullopt, {595, 842}},
      {"de_DE.UTF-8", chosen(QPageSize::Letter, QPageLayout::Landscape), {792, 612}},
      {"en_US.UTF-8", chosen(QPageSize::A5, QPageLayout::Portrait), {420, 595}},
  };
  const char* old = std::getenv("LC_ALL");
  // Copied before the loop, since setenv may change or release the text getenv pointed to.
  // Afterwards old is only tested for null, to tell a variable that was not set from an empty one.
  const std::string kept = old != nullptr ? old : "";
  // A second runner on the same station, without the fixture's seams, because FakePrinter writes
  // no file whose paper could be read back.
  PrintRunner real(station);  // the program's own PDF writer
  station.method().overall.printer_name = std::string(kPrintToPdfName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ::setenv("LC_ALL", c.locale, 1);
    if (c.chosen) KeepPageSetup(std::string(kPrintToPdfName), *c.chosen);
    PrintJob job = Job("Alarm", [](PrintContext& ctx, view::PrintDevice& d) {
      return PrintAlarmMessage(ctx, d, "Paper");
    });
    // Unattended, the job writes straight to pdf_path; attended, it would stop to ask for the
    // file.
    job.unattended = true;
    job.pdf_path = dir.File("PAPER.PDF");
    EXPECT_EQ(real.Run(std::move(job)), PrintOutcome::Printed);
    EXPECT_EQ(MediaBoxOf(corv::test::ReadFileBytes(dir.File("PAPER.PDF"))), c.media_box);
  }
  if (old != nullptr)
    ::setenv("LC_ALL", kept.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

// The third unsuccessful poll clicks Cancel and the next poll returns true, which ends the loop
// with polls still at 3. A cancelled job counts as the user's wish, so nothing is told.
TEST_F(PrintTest, CancelInTheAbortWindowStopsTheJobSilently) {
  int polls = 0;
  const auto outcome = runner.Run(Job("Report", [&](PrintContext& ctx, view::PrintDevice&) {
    while (!ctx.poll()) {
      if (++polls == 3) runner.abort_window()->findChild<QPushButton*>("cancel")->click();
      // A bound for the case that Cancel has no effect: the job then ends as Printed and the test
      // fails instead of looping for ever.
      if (polls > 100) return PrintOutcome::Printed;
    }
    return PrintOutcome::Aborted;
  }));
  EXPECT_EQ(outcome, PrintOutcome::Aborted);
  EXPECT_EQ(polls, 3);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(runner.abort_window(), nullptr);
}

TEST_F(PrintTest, FailuresAndMissingPrintersAreToldOnce) {
  const auto fails = [](PrintContext&, view::PrintDevice&) { return PrintOutcome::Failed; };
  runner.Run(Job("Report", fails));
  // The message names the device actually used. The test sets no printer in the method, so that is
  // the default, Office.
  EXPECT_EQ(told, std::vector<std::string>{"Printing to Office failed"});

  told.clear();
  // With neither a list nor a default, the choice of device is None. Run must then return before
  // it calls the print function, which ran checks.
  printers.clear();
  default_printer.clear();
  bool ran = false;
  EXPECT_EQ(runner.Run(Job("Report",
                           [&](PrintContext&, view::PrintDevice&) {
                             ran = true;
                             return PrintOutcome::Printed;
                           })),
            PrintOutcome::NotStarted);
  EXPECT_FALSE(ran);
  EXPECT_EQ(told, std::vector<std::string>{"No printer installed"});
}

TEST_F(PrintTest, PdfAsksForTheFileUnlessUnattended) {
  station.method().overall.printer_name = std::string(kPrintToPdfName);
  const auto prints = [](PrintContext&, view::PrintDevice&) { return PrintOutcome::Printed; };
  // The user cancels the file question: nothing is opened or told.
  EXPECT_EQ(runner.Run(Job("Report", prints)), PrintOutcome::NotStarted);
  // Differs from the proposed /data/RUN1.PDF, so that the log of opened files shows which of the
  // two was used.
  pdf_answer = "/tmp/chosen.pdf";
  EXPECT_EQ(runner.Run(Job("Report", prints)), PrintOutcome::Printed);
  // Unattended and not in front: the proposed file, and no abort window.
  focused = false;
  PrintJob job = Job("Report", prints);
  job.unattended = true;
  EXPECT_EQ(runner.Run(job), PrintOutcome::Printed);
  // Three runs, but only two questions: the first run asks and stops, the second asks and opens
  // the answer, the third opens the proposal without asking. The one abort window belongs to the
  // second run.
  EXPECT_EQ(asked, (std::vector<std::string>{"/data/RUN1.PDF", "/data/RUN1.PDF"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"pdf:/tmp/chosen.pdf", "pdf:/data/RUN1.PDF"}));
  EXPECT_EQ(windows, std::vector<std::string>{"Report"});
  EXPECT_TRUE(told.empty());
}

// The inner Run returns no outcome, because its job has only been queued. It is printed after the
// first job's function has returned and before the outer Run does, so both entries are there
// without any event processing. The queued function refers to order, which must live until then.
TEST_F(PrintTest, AJobAskedForWhilePrintingWaitsForTheFirst) {
  std::vector<std::string> order;
  const auto second = [&](PrintContext&, view::PrintDevice&) {
    order.push_back("second");
    return PrintOutcome::Printed;
  };
  runner.Run(Job("first", [&](PrintContext&, view::PrintDevice&) {
    EXPECT_EQ(runner.Run(Job("second", second)), std::nullopt);
    order.push_back("first");
    return PrintOutcome::Printed;
  }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PrintTest, PostrunReportPrintsAfterTheTickAndCountsAsBusyUntilThen) {
  focused = false;
  // The hook only notes the request: it sets the channel and the busy flag at once, but opens the
  // printer when events are next processed. Checking opened on both sides of processEvents shows
  // the difference.
  station.postrun().hooks.print_report(3);
  EXPECT_EQ(station.method().overall.print_channel, 3);
  EXPECT_TRUE(station.acquisition().hooks.printer_busy());
  EXPECT_TRUE(opened.empty());
  station.method().overall.print_channel = 0;  // the results window chose another
  QApplication::processEvents();
  EXPECT_EQ(opened, std::vector<std::string>{"Office"});
  EXPECT_EQ(station.method().overall.print_channel, 3);  // printed the channel asked for
  EXPECT_FALSE(station.acquisition().hooks.printer_busy());
  EXPECT_TRUE(windows.empty());  // not in front: no abort window

  // An alarm page, unattended to a PDF file in the data folder.
  opened.clear();
  station.method().overall.printer_name = std::string(kPrintToPdfName);
  station.alarm_hooks().print_message("Channel 1 component 2 area 5.00 too small (min 9.00)");
  QApplication::processEvents();
  ASSERT_EQ(opened.size(), 1u);
  // A find from position 0 that returns 0 means "starts with". The rest of the file name is left
  // open and shown if the check fails.
  EXPECT_EQ(opened[0].rfind("pdf:" + dir.path() + "/ALARM-", 0), 0u) << opened[0];
  EXPECT_TRUE(asked.empty());
}

TEST_F(PrintTest, RecordDialogsPrintTheirTables) {
  station.channels()[1].temperature_type = 2;
  struct Case {
    // Makes the dialog inside the loop, so that each one is built on the station as set up above
    // and is gone before the next case starts.
    std::function<std::unique_ptr<QDialog>()> make;
    const char* what;
  } cases[] = {
      {[this] { return std::make_unique<EventsDialog>(station, 1); }, "Events"},
      {[this] { return std::make_unique<ProgramDialog>(station, 1); }, "Gradient program"},
      {[this] { return std::make_unique<ComponentsDialog>(station, 1); }, "Component table"},
  };
  for (const Case& c : cases) {
    windows.clear();
    const auto dialog = c.make();
    auto* print = dialog->findChild<QPushButton*>("print");
    ASSERT_NE(print, nullptr) << c.what;
    EXPECT_TRUE(print->isEnabled());
    // The job runs to its end within the click, so the window's text can be checked straight after
    // it.
    print->click();
    EXPECT_EQ(windows, std::vector<std::string>{c.what});
  }
}

// Channels count from 0 here, so reports[2] holds the third channel's sections and button 2
// selects it. The same edits are made twice, first ended by Cancel and then by OK.
TEST_F(PrintTest, PrintDialogStoresWhatItShowsAndCancelKeeps) {
  OverallSettings& o = station.method().overall;
  o.printer_name = std::string(kPrintToPdfName);
  o.print_channel = 2;
  ReportSettings& r3 = station.method().reports[2];
  r3.print_header = 1;
  r3.print_report = 1;
  r3.copies = 3;
  // A copy, whereas o refers to the live settings that the dialog writes to.
  const OverallSettings before = o;
  const auto before_reports = station.method().reports;

  // Multiple has to be clicked first: from then on the section boxes and the copies stand for
  // channel 1. Changed before that, they would belong to the channel selected when the dialog
  // opened.
  const auto edit = [](PrintDialog& d) {
    d.channels()->button(kChannelCount)->click();  // Multiple:
    d.multi(2)->setChecked(true);
    d.chrom()->setChecked(true);  // now channel 1's sections
    d.copies()->setValue(2);
    d.printers()->setCurrentIndex(d.printers()->findData("Lab"));
  };
  {
    PrintDialog d(station);
    EXPECT_EQ(d.printers()->currentData().toString(), "Print to PDF");
    EXPECT_TRUE(d.channels()->button(2)->isChecked());
    EXPECT_FALSE(d.multi(0)->isEnabled());
    EXPECT_EQ(std::tuple(d.header()->isChecked(), d.chrom()->isChecked(), d.report()->isChecked(),
                         d.copies()->value()),
              std::tuple(true, false, true, 3));
    edit(d);
    EXPECT_TRUE(d.multi(0)->isEnabled());
    d.reject();
  }
  EXPECT_EQ(o.printer_name, before.printer_name);
  EXPECT_EQ(o.print_channel, 2);
  EXPECT_EQ(o.print_multi_channels, before.print_multi_channels);
  EXPECT_EQ(station.method().reports[0].print_chrom, before_reports[0].print_chrom);

  PrintDialog d(station);
  edit(d);
  d.findChild<QPushButton*>("ok")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(o.printer_name, "Lab");
  EXPECT_EQ(o.print_multi_channel, 1);
  EXPECT_EQ(o.print_channel, 0);
  // The edit ticks only the third box; the first two were ticked without it.
  EXPECT_EQ(o.print_multi_channels, (std::array<int32_t, 6>{1, 1, 1, 0, 0, 0}));
  const ReportSettings& r1 = station.method().reports[0];
  EXPECT_EQ(std::tuple(r1.print_chrom, r1.copies), std::tuple(1, 2));
  // The third channel's report is as it was before the dialog: the chromatogram tick and the 2
  // copies went to channel 1, because Multiple was chosen before they were set.
  EXPECT_EQ(std::tuple(r3.print_header, r3.print_chrom, r3.print_report, r3.copies),
            std::tuple(1, 0, 1, 3));
}

TEST_F(PrintTest, PrintButtonStoresAndAsksToPrint) {
  PrintDialog d(station);
  d.channels()->button(4)->click();
  d.use_channel_1()->setChecked(true);
  d.findChild<QPushButton*>("print")->click();
  // Print stores the choices as OK does but closes with a result of its own, by which the caller
  // can tell that a job is wanted.
  EXPECT_EQ(d.result(), PrintDialog::kPrintNow);
  EXPECT_EQ(station.method().overall.print_channel, 4);
  EXPECT_EQ(station.method().overall.print_use_channel_1, 1);
}

// One dialog writes to two places: the texts go to the Channel, while the ticks for items and
// lists go to that channel's ReportSettings. The test follows both through Cancel, Store and a
// copy from another channel.
TEST_F(PrintTest, HeaderFormatStoresItemsTextsAndListsAndCopiesFromAnotherChannel) {
  Channel& c = station.channels()[1];
  ReportSettings& r = station.method().reports[1];
  station.channels()[4].client = "Refinery";
  station.method().reports[4].header_fields[1] = 1;
  station.method().reports[4].header_event_list = 1;
  // Samples of the text items, each with the channel member it must end up in, so that a text
  // stored under the wrong item is noticed.
  struct Field {
    int item;
    std::string (*get)(const Channel&);
  } fields[] = {
      {0, [](const Channel& x) { return x.lab_name.str(); }},
      {8, [](const Channel& x) { return x.instrument.str(); }},
      {17, [](const Channel& x) { return x.sample_name.str(); }},
      {20, [](const Channel& x) { return x.qc_batch.str(); }},
  };
  {
    HeaderFormatDialog d(station, 1);
    for (const Field& f : fields) d.text(f.item)->setText("typed");
    d.item(5)->setChecked(true);
    d.reject();  // Cancel: nothing stored
  }
  for (const Field& f : fields) EXPECT_EQ(f.get(c), "") << f.item;
  EXPECT_EQ(r.header_fields[5], 0);

  HeaderFormatDialog d(station, 1);
  for (const Field& f : fields) d.text(f.item)->setText(QString("value %1").arg(f.item));
  d.item(5)->setChecked(true);
  d.list(2)->setChecked(true);
  // Store is called without closing the dialog, so that the same one can go on to copy from
  // another channel and store again.
  d.Store();
  for (const Field& f : fields) EXPECT_EQ(f.get(c), "value " + std::to_string(f.item)) << f.item;
  EXPECT_EQ(r.header_fields[5], 1);
  // The lists are numbered in the order of this tuple: temperature, events, components. Ticking
  // list 2 therefore sets the last flag alone.
  EXPECT_EQ(std::tuple(r.header_temp_list, r.header_event_list, r.header_comp_list),
            std::tuple(0, 0, 1));

  // Copying replaces the ticks as well as the texts, so item 5, ticked above, is cleared again. It
  // changes the dialog only; the channel gets the values with the next Store.
  d.CopyFrom(4);
  EXPECT_EQ(d.text(1)->text(), "Refinery");
  EXPECT_TRUE(d.item(1)->isChecked());
  EXPECT_FALSE(d.item(5)->isChecked());
  d.Store();
  EXPECT_EQ(c.client, "Refinery");
  EXPECT_EQ(std::tuple(r.header_fields[1], r.header_fields[5], r.header_event_list),
            std::tuple(1, 0, 1));
}

TEST_F(PrintTest, HeaderFormatKeepsTheOperatorWhileUsersLogIn) {
  station.method_context().user_logged_in = true;
  station.channels()[0].operator_name = "anna";
  HeaderFormatDialog d(station, 0);
  EXPECT_TRUE(d.item(18)->isChecked());
  EXPECT_FALSE(d.item(18)->isEnabled());
  EXPECT_TRUE(d.text(18)->isReadOnly());
  // The field shows the operator, whichever channel the texts are copied from.
  EXPECT_EQ(d.text(18)->text(), "anna");
  station.channels()[3].operator_name = "carl";
  d.CopyFrom(3);
  EXPECT_EQ(d.text(18)->text(), "anna");
  // A read-only QLineEdit still accepts setText from code, so this gets a foreign name into the
  // field. Store must keep the logged-in operator all the same.
  d.text(18)->setText("bob");
  d.Store();
  EXPECT_EQ(station.channels()[0].operator_name, "anna");
  EXPECT_EQ(station.method().reports[0].header_fields[18], 1);
}

// The speed is stored in inches per minute and converted only for display, at 2.54 cm to the inch:
// a stored 0.5 shows as 1.27, and 5.08 typed in cm is stored as 2.0. Without an iMeasure entry the
// dialog shows inches.
TEST_F(PrintTest, ChromatogramFormatShowsChartSpeedInTheUsersUnits) {
  const char p = DialogDecimalPoint();
  struct Case {
    const char* ini;
    double stored;
    const char* shown;
    const char* units;
    const char* typed;
    double stored_after;
  } cases[] = {
      {"", 1.0, "1.00", "(in/min)", "0.5", 0.5},
      {"[Intl]\niMeasure=1\n", 2.0, "2.00", "(in/min)", "3", 3.0},
      {"[Intl]\niMeasure=0\n", 1.0, "2.54", "(cm/min)", "5.08", 2.0},
      {"[Intl]\niMeasure=0\n", 0.5, "1.27", "(cm/min)", "speed", 0.5},  // unreadable keeps
  };
  for (const Case& c : cases) {
    // Written before the dialog is made, because the text and the units are checked as they stand
    // right after construction.
    corv::test::WriteFileBytes(dir.File("MELDRIX.INI"), c.ini);
    ReportSettings& r = station.method().reports[0];
    r.chart_speed = c.stored;
    ChromFormatDialog d(station, 0);
    EXPECT_EQ(d.speed()->text().toStdString(), WithDecimalPoint(c.shown, p)) << c.ini;
    EXPECT_EQ(d.findChild<QLabel*>("speedUnits")->text(), c.units);
    d.speed()->setText(c.typed);
    d.Store();
    // Compared with a tolerance, since the conversion from centimetres need not give an exact
    // binary fraction.
    EXPECT_NEAR(r.chart_speed, c.stored_after, 1e-12) << c.ini << c.typed;
  }
}

TEST_F(PrintTest, ChromatogramFormatStoresLimitsAndSwitches) {
  ReportSettings& r = station.method().reports[3];
  r.print_stop = 5000;
  ChromFormatDialog d(station, 3);
  EXPECT_EQ(d.stop()->text().toStdString(), MinutesText(5000, 3, DialogDecimalPoint()));
  // Times are stored in thousandths of a minute: 1.2345 minutes is 1234.5 of them and is rounded
  // up to 1235, not cut off to 1234.
  d.start()->setText("1.2345");
  d.stop()->setText("");  // unreadable: kept
  d.min()->setText("-5");
  d.max()->setText("250.5");
  d.screen_limits()->setChecked(true);
  d.retention()->setChecked(true);
  d.Store();
  // The typed limits are stored although the screen's limits are ticked too, so they are not lost
  // while that switch is on. The minimum may be negative.
  EXPECT_EQ(std::tuple(r.print_start, r.print_stop, r.print_min, r.print_max),
            std::tuple(1235, 5000, -5.0, 250.5));
  EXPECT_EQ(std::tuple(r.use_screen_limits, r.retention_windows), std::tuple(1, 1));
}

// The list of chosen columns keeps the order of choosing, here 9 before 2, while the list of
// available ones stays sorted by column number. A column is in one list or the other, so choosing
// two shortens the available list by two.
TEST_F(PrintTest, ColumnListKeepsTheChosenOrderAndPutsColumnsBackInPlace) {
  ReportSettings r;
  ColumnListDialog d("Left margin", {9, 2}, LogicalFont{}, r, false);
  EXPECT_EQ(d.available()->count(), kResultColumnCount - 2);
  d.available()->setCurrentRow(0);  // column 0
  d.AddChosen();
  // A column added goes to the end, whatever its number.
  EXPECT_EQ(d.Fields(), (FieldList{9, 2, 0}));
  d.selected()->setCurrentRow(0);
  d.RemoveChosen();
  EXPECT_EQ(d.Fields(), (FieldList{2, 0}));
  // Column 9 is back between 8 and 10.
  std::vector<int> columns;
  // The column number is read from the item's user data, so the check of the order does not depend
  // on the titles or their language.
  for (int i = 0; i < d.available()->count(); ++i)
    columns.push_back(d.available()->item(i)->data(Qt::UserRole).toInt());
  EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
  EXPECT_NE(std::find(columns.begin(), columns.end(), 9), columns.end());
}

TEST(PrintFontTest, LogicalFontsRoundTripThroughQtFonts) {
  LogicalFont f;
  f.face_name = "DejaVu Sans";
  f.height = -16;  // 12 points on a 96-dpi screen
  f.weight = 700;
  f.italic = 1;
  const QFont q = FontFromLogical(f);
  EXPECT_DOUBLE_EQ(q.pointSizeF(), 12.0);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.italic());
  // The way back multiplies by 96/72, so 12 points become 16 pixels again, with the minus sign
  // that marks a character height.
  const LogicalFont back = LogicalFromFont(q);
  EXPECT_EQ(std::tuple(back.face_name.str(), back.height, back.weight, back.italic),
            std::tuple(std::string("DejaVu Sans"), -16, 700, 1));
}

TEST(PrintCommandsTest, PrintChannelCommandPrintsThatChannelAtOnce) {
  test::DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  PrintRunner* runner = PrintRunner::For(f.program->station());
  ASSERT_NE(runner, nullptr);
  std::vector<std::string> opened;
  // The program makes its own runner, so the seams are replaced after Start, on the runner found
  // through the station.
  runner->seams().printers = [] { return std::vector<std::string>{"Office"}; };
  runner->seams().default_printer = [] { return std::string("Office"); };
  runner->seams().open_printer = [&](const std::string& n) -> std::unique_ptr<view::PrintDevice> {
    opened.push_back(n);
    return std::make_unique<FakePrinter>(n);
  };
  MainWindow& w = *f.program->window();
  ASSERT_NE(w.action(kPrintCommand), nullptr);
  ASSERT_NE(w.action(kPrinterSetupCommand), nullptr);
  // The commands for the channels follow one another, so adding 2 means the third channel, stored
  // as print_channel 2. The printer is opened before RunCommand returns; no events are processed
  // in between.
  w.RunCommand(kPrintChannel1Command + 2, Qt::NoModifier);
  EXPECT_EQ(f.program->station().method().overall.print_channel, 2);
  EXPECT_EQ(opened, std::vector<std::string>{"Office"});
}

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST_F(PrintTest, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  SetLanguage(LanguageFromEnvironment());
  // The fixture's constructor registered the texts before the language was changed, so they are
  // registered once more for the new one.
  RegisterUiTexts();
  const QString dir_out = QString(out) + "/";
  station.channels()[0].lab_name = "Corvantile demo lab";
  station.channels()[0].sample_name = "Demo gas";
  station.method().reports[0].print_chrom = 1;
  station.method().reports[0].print_report = 1;
  {
    PrintDialog d(station);
    d.show();
    d.grab().save(dir_out + "PrintDialog.png");
  }
  {
    HeaderFormatDialog d(station, 0);
    d.show();
    d.grab().save(dir_out + "PrintHeader.png");
  }
  {
    // Makes the chart speed appear in centimetres per minute; it has to be in the file before the
    // dialog is built.
    corv::test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Intl]\niMeasure=0\n");
    ChromFormatDialog d(station, 0);
    d.show();
    d.grab().save(dir_out + "PrintChrom.png");
  }
  {
    ColumnListDialog d("Left margin", {2, 3}, LogicalFont{}, station.method().reports[0], false);
    d.show();
    d.grab().save(dir_out + "PrintColumns.png");
  }
  {
    // Made directly, without a job behind it, so the picture does not depend on catching a window
    // that closes when its job ends.
    AbortWindow w(Message(ptext::kReportOfChannel, {int64_t{1}}), "Office");
    w.show();
    w.grab().save(dir_out + "PrintAbort.png");
  }
}

}  // namespace
}  // namespace corv::ui
