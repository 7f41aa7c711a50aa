// The view on real pixels and in the main window: the largest sample per
// column, exclusive-or drawing, the margin buttons, the right-click menu,
// unzoom, pictures and the post-run picture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "core/Messages.h"
#include "method/OverallSettings.h"
#include "tests/ui/UiFixture.h"
#include "ui/ChromatogramViewWidget.h"
#include "ui/Commands.h"
#include "ui/OverlayScaleDialog.h"
#include "ui/PrintDialogs.h"
#include "ui/RelayWindow.h"
#include "ui/SettingsCommands.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"
#include "ui/canvas/Picture.h"
#include "ui/canvas/QtCanvas.h"

namespace corv::ui {
namespace {

using test::DesktopFixture;

// Exclusive-or works channel by channel, so white over white gives 255 ^ 255 = 0, and the same
// line again gives 0 ^ 255 = 255. The view can take such a line off by drawing it a second time,
// without a saved background, as long as pen and end points are the same both times.
TEST(QtCanvasTest, AnExclusiveOrLineDrawnTwiceLeavesTheImageAsItWas) {
  QImage image(50, 20, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  const QImage before = image.copy();
  {
    // The inner block ends the canvas, and with it the drawing, before the image's pixels are
    // read.
    QtCanvas canvas(image);
    canvas.SetXor(true);
    canvas.SetPen({255, 255, 255});
    canvas.MoveTo(2, 10);
    canvas.LineTo(40, 10);
  }
  EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 0, 0));  // white on white gives black
  {
    QtCanvas canvas(image);
    canvas.SetXor(true);
    canvas.SetPen({255, 255, 255});
    canvas.MoveTo(2, 10);
    canvas.LineTo(40, 10);
  }
  EXPECT_EQ(image, before);
}

TEST(QtCanvasTest, ADipBetweenColumnsLeavesNoPixelBelowTheTrace) {
  ChannelTable channels;
  for (int k = 0; k < kChannelCount; ++k) InitializeChannel(channels[k], k);
  OverallSettings overall;
  // A colour of its own for the trace lets the pixel checks below tell it from the rest of the
  // panel.
  overall.chrom_line_color = {0, 128, 0};
  Channel& c = channels[0];
  c.rate_hz = 10;
  c.display = 1;
  c.samples.assign(6000, 1000);
  // The samples are filled in directly, so the count and capacity must be set to match the vector
  // by hand.
  c.capacity = c.sample_count = 6000;
  // From the middle on, one sample in ten dips far below the rest: indices 3005, 3015 and so on up
  // to 5995, 300 dips in all. The first half stays flat at 1000.
  for (int i = 3000; i < 6000; i += 10) c.samples[static_cast<size_t>(i) + 5] = -80000;
  view::ViewSources sources;
  sources.channels = &channels;
  sources.overall = &overall;
  view::ChromatogramView v(sources);
  const QImage image = RenderView(v, 1200, 400);
  // With one sample or less to a column, a dip would rightly have pixels of its own and the checks
  // below would mean nothing.
  ASSERT_EQ(v.plot_width() < 6000, true);  // several samples a column
  const int line = v.ValueToY(0, 1000);
  int trace_pixels = 0;
  for (int x = v.plot_left() + 1; x < v.plot_right(); ++x) {
    // Image rows grow downwards, so rows after the one for value 1000 are lower values. A dip that
    // reached the drawing would leave trace colour here.
    for (int y = line + 1; y < v.geometry(0).bottom; ++y)
      EXPECT_NE(image.pixelColor(x, y), QColor(0, 128, 0)) << x << "," << y;
    trace_pixels += image.pixelColor(x, line) == QColor(0, 128, 0);
  }
  // An empty picture would pass the loop above, so the trace must also be seen on its own row. The
  // margin of 4 allows for a few columns at the edges.
  EXPECT_GT(trace_pixels, v.plot_width() - 4);
}

// Starts the program and returns its main window, which belongs to the fixture, so the reference
// must not outlive it. EXPECT is used because ASSERT needs a function that returns void.
MainWindow& Started(DesktopFixture& f) {
  EXPECT_TRUE(f.program->Start());
  return *f.program->window();
}

TEST(ChromatogramViewWidgetTest, MarginButtonsScrollBarsAndTheirTooltips) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  ChromatogramViewWidget& view = *w.view();
  view.resize(900, 600);
  view.Relayout();
  QToolButton* zero = view.margin_button(1000);
  ASSERT_NE(zero, nullptr);
  // isVisibleTo asks whether the button would show if the view did, so the answer doesn't depend
  // on the window being on screen.
  EXPECT_TRUE(zero->isVisibleTo(&view));
  EXPECT_FALSE(view.margin_button(1060)->isVisibleTo(&view));  // not in absorbance mode
  EXPECT_EQ(LookupString("", 1000), "Zero channel");
  EXPECT_EQ(LookupString("", 1045), "Zoom out vertically");
  EXPECT_EQ(LookupString("", 1020), "Scroll view horizontally");
  Channel& c = f.program->station().channels()[0];
  c.display_max = 100;
  // This button halves the upper display limit: 100 becomes 50.
  QTest::mouseClick(view.margin_button(1050), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(c.display_max, 50);
  // The middle bar's line right moves the window a minute.
  OverallSettings& o = f.program->station().method().overall;
  // A copy of the start is kept because the step changes the setting in place. Times here count
  // 1000 to the minute.
  const int32_t start = o.display_start;
  view.scroll_bar(1020)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(o.display_start, start + 1000);
}

TEST(ChromatogramViewWidgetTest, MenuItemsWithoutADialogAreUnavailableAndUnzoomFollowsTheStack) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  ChromatogramViewWidget& view = *w.view();
  view::PopupTarget target{0, nullptr, 10, 1000};
  // Builds the menu anew on each call, so the answer follows the view's state at that moment. An
  // item that is not in the menu also counts as unavailable.
  const auto enabled = [&](int item) {
    const std::unique_ptr<QMenu> menu = view.PopupMenu(target);
    for (QAction* a : menu->actions())
      if (a->data().toInt() == item) return a->isEnabled();
    return false;
  };
  EXPECT_TRUE(enabled(5004));  // the channel details dialog
  EXPECT_TRUE(enabled(5003));  // the header format dialog
  // Unzoom needs an entry on the zoom stack, and nothing has been zoomed yet. The same item is
  // enabled after ZoomTo below.
  EXPECT_FALSE(enabled(5011));
  EXPECT_TRUE(enabled(5000));  // adds a component without a dialog
  // The replacement records the item and opens nothing, so no modal dialog can hold up the test.
  std::vector<int> opened;
  view.open_dialog = [&](int item, int, int) {
    opened.push_back(item);
    return false;
  };
  // From here on the menu takes this function's word for which dialogs exist: 5004 stays enabled,
  // 5008 does not.
  view.dialog_available = [](int item) { return item == 5004; };
  EXPECT_TRUE(enabled(5004));
  EXPECT_FALSE(enabled(5008));
  view.RunPopupItem(5004, target);
  EXPECT_EQ(opened, std::vector<int>{5004});

  // Add a component at the pointer time, then zoom and unzoom by command.
  view.RunPopupItem(5000, target);
  const Channel& c = f.program->station().channels()[0];
  // The size is asserted first because front() on an empty container is undefined.
  ASSERT_EQ(c.components.size(), 1u);
  // The target's time is 1000 and the new window begins 250 before it, at 750.
  EXPECT_DOUBLE_EQ(c.components.front().window_start, 750);
  ASSERT_TRUE(view.view().ZoomTo(0, 200, 150, 400, 250));
  EXPECT_TRUE(enabled(5011));
  w.RunCommand(cmd::kUnzoom, {});
  EXPECT_TRUE(view.view().zoom_stack().empty());

  // Delete asks first; No keeps the row.
  target.component = &f.program->station().channels()[0].components.front();
  // The answer must be set before the item runs, since the question is put and answered inside
  // RunPopupItem.
  f.answer = Answer::No;
  view.RunPopupItem(5002, target);
  EXPECT_EQ(c.components.size(), 1u);
  f.answer = Answer::Yes;
  view.RunPopupItem(5002, target);
  // The target still points at the row just deleted, so it must not be used for another item after
  // this.
  EXPECT_TRUE(c.components.empty());
  ASSERT_FALSE(f.questions.empty());
  EXPECT_EQ(f.questions.back().text, "Sure you want to delete component?");
}

// The header format dialog opens from the menu and from a double click on
// a panel's header band, for that panel's channel; OK stores it.
TEST(ChromatogramViewWidgetTest, HeaderFormatOpensFromTheMenuAndTheHeaderBand) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  ChromatogramViewWidget& view = *w.view();
  view.resize(900, 600);
  view.Relayout();
  Station& station = f.program->station();
  int opened = 0;
  // Must be called before the action that opens the dialog: that action does not return until the
  // modal dialog closes, and the zero timer fires inside the dialog's own event loop. It flips
  // item 2 and accepts, so two runs restore the first state.
  const auto tick_item_2 = [&] {
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<HeaderFormatDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      ++opened;
      d->item(2)->setChecked(!d->item(2)->isChecked());
      d->accept();
    });
  };
  // Reads the stored setting afresh on each call, so it shows what OK wrote and not what the
  // dialog held.
  const auto item_2 = [&](int k) { return station.method().reports[size_t(k)].header_fields[2]; };
  const int32_t before = item_2(0);
  tick_item_2();
  view.RunPopupItem(5003, view::PopupTarget{0, nullptr, 10, 1000});
  EXPECT_EQ(opened, 1);
  EXPECT_NE(item_2(0), before);

  const view::PanelGeometry& p = view.view().geometry(0);
  const int lh = view.view().line_height();
  // The point lies half a line into the second text line above the panel. With a line height of 16
  // and a top of 100, y is 100 - 32 + 8 = 76.
  const QPoint band(view.view().plot_left() + 40, p.top - 2 * lh + lh / 2);
  // Checks the hit test first, so that a wrong point fails here and not as a dialog that never
  // opens.
  ASSERT_EQ(view.view().DoubleClicked(band.x(), band.y()).action,
            view::DoubleClickAction::HeaderFormat);
  tick_item_2();
  QTest::mouseDClick(&view, Qt::LeftButton, {}, band);
  EXPECT_EQ(opened, 2);
  // The second flip undoes the first, which shows that both ways of opening edit the same
  // channel's setting.
  EXPECT_EQ(item_2(0), before);
}

// Pressing and holding on a peak shows its information box on the scroll
// bars' row, above the bars, until the button is released.
TEST(ChromatogramViewWidgetTest, ThePeakInformationBoxLiesAboveTheScrollBars) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  ChromatogramViewWidget& view = *w.view();
  Station& station = f.program->station();
  test::StorePeakAtOneMinute(station);
  Channel& c = station.channels()[0];
  c.components.push_back(test::EthaneAtOneMinute());
  // The window of 0 to 3000 is three minutes, which puts the peak at one minute a third of the way
  // across. These settings must be in place before Relayout and before the apex is turned into
  // pixels.
  station.method().overall.display_start = 0;
  station.method().overall.display_end = 3000;
  station.method().overall.can_zoom_by_rectangle = 0;
  c.display_min = 0;
  c.display_max = 40;
  view.resize(900, 600);
  view.Relayout();
  const view::ChromatogramView& v = view.view();
  const QPoint apex(v.SampleToPixel(0, 60), (v.geometry(0).top + v.geometry(0).bottom) / 2);
  QTest::mousePress(&view, Qt::LeftButton, {}, apex);
  // The rectangle is copied because the drag state changes on release. A width above 0 shows that
  // the press did hit the peak.
  const view::Rect box = v.drag().info_box;
  ASSERT_GT(box.width(), 0);
  const QPoint middle((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  ASSERT_TRUE(view.scroll_bar(1020)->geometry().contains(middle));  // the bars' row
  QWidget* cover = view.info_box_cover();
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->isVisible());
  // Stacked over every bar (later children lie above earlier ones).
  const QObjectList& children = view.children();
  // Sibling widgets are painted in the order of the child list, so a cover created before the bars
  // would be hidden behind them.
  for (int id : {1010, 1020, 1030})
    EXPECT_GT(children.indexOf(cover), children.indexOf(view.scroll_bar(id))) << id;
  EXPECT_EQ(cover->geometry(), QRect(box.left, box.top, box.width(), box.height()));
  const QImage shown = cover->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, 1), QColor(255, 255, 200));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, apex);
  EXPECT_FALSE(cover->isVisible());
}

TEST(ChromatogramViewWidgetTest, CopyToChannelAndTheOverlayDialog) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  // The channel table is held by reference, so the copy made by the menu item shows up here
  // directly.
  ChannelTable& channels = f.program->station().channels();
  channels[0].samples = {1, 2, 3, 4};
  channels[0].capacity = channels[0].sample_count = 4;
  w.view()->RunPopupItem(5025, {0, nullptr, 0, 0});  // to channel 3
  EXPECT_EQ(channels[2].samples, channels[0].samples);
  EXPECT_EQ(channels[2].sample_count, 4);

  int redraws = 0;
  // The dialog is never run or accepted: each spin box step writes to the channel and calls the
  // redraw function at once, hence two redraws for two steps. The x shift is stored in thousandths
  // of a minute, so 0.05 becomes 50.
  OverlayScaleDialog dialog(channels[1], [&redraws] { ++redraws; });
  dialog.x_shift()->stepUp();    // +0.05 minute
  dialog.y_shift()->stepDown();  // -10 mV
  EXPECT_DOUBLE_EQ(channels[1].overlay_shift_x, 50);
  EXPECT_DOUBLE_EQ(channels[1].overlay_shift_y, -10);
  EXPECT_EQ(redraws, 2);
}

TEST(ChromatogramViewWidgetTest, SavePictureWritesTheChannelsPlotAreaAsJpeg) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  ChromatogramViewWidget& view = *w.view();
  view.resize(800, 500);
  view.Relayout();
  const std::string path = f.dir.File("picture.jpg");
  // Stands in for the file dialog, which would wait for a user.
  view.ask_picture_path = [&] { return path; };
  ASSERT_TRUE(view.SavePicture(0, {}));
  QImageReader reader(QString::fromStdString(path));
  // format() is empty for a file that cannot be read as an image, so this also checks that a
  // picture was written.
  EXPECT_EQ(reader.format(), "jpeg");
  const view::Rect plot = view.view().PlotRect(0);
  // The picture has the size of the plot rectangle, not of the 800 by 500 view with its margins.
  EXPECT_EQ(reader.size(), QSize(plot.width(), plot.height()));
  // The post-run step names its file; a hidden channel is drawn off screen.
  const std::string hidden = f.dir.File("hidden.jpg");
  EXPECT_TRUE(f.program->station().postrun().hooks.save_picture(1, hidden));
  EXPECT_TRUE(QImageReader(QString::fromStdString(hidden)).canRead());
  // A callback that returns no path makes SavePicture return false.
  view.ask_picture_path = [] { return std::string(); };
  EXPECT_FALSE(view.SavePicture(0, {}));
}

TEST(ChromatogramViewWidgetTest, AlarmFlashPaintsTheWindowRedUntilItStops) {
  DesktopFixture f;
  MainWindow& w = Started(f);
  ChromatogramViewWidget& view = *w.view();
  view.resize(600, 400);
  view.Relayout();
  view.Repaint();
  // The window's brush shows around the plot; the plot keeps its own colour.
  const auto red_left_of_plot = [&] {
    const QImage image = view.grab().toImage();
    const view::Rect plot = view.view().PlotRect(0);
    int red = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
      red += image.pixel(plot.left / 4, y) == qRgb(255, 0, 0) ? 1 : 0;
    const bool plot_red =
        image.pixel((plot.left + plot.right) / 2, plot.top + 5) == qRgb(255, 0, 0);
    return red == plot.height() && !plot_red;
  };
  EXPECT_FALSE(red_left_of_plot());
  AlarmFlash& flash = f.program->station().alarm_flash();
  flash.Start(0);
  ASSERT_TRUE(flash.Step(100));  // the first half second is red
  // The flash only changes its state; the test asks the host for a refresh after each change
  // before looking at the pixels.
  f.host.RequestWindowRefresh();
  EXPECT_TRUE(red_left_of_plot());
  ASSERT_TRUE(flash.Stop());
  f.host.RequestWindowRefresh();
  EXPECT_FALSE(red_left_of_plot());
}

// CORV_SCREENSHOTS=DIR keeps pictures for a look by eye, in the language of
// the environment: the peak information box held on a peak, the right-click
// menu with Header format..., the header format dialog and the relay/pump
// window. Not one of the checks: run it with --gtest_also_run_disabled_tests.
TEST(ViewScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  // The language is set before the fixture builds the program, so texts made during start-up are
  // in it too.
  SetLanguage(LanguageFromEnvironment());
  const QString dir = QString(out) + "/";
  DesktopFixture f;
  MainWindow& w = Started(f);
  Station& station = f.program->station();
  test::StorePeakAtOneMinute(station);
  Channel& c = station.channels()[0];
  c.components.push_back(test::EthaneAtOneMinute());
  OverallSettings& o = station.method().overall;
  o.display_start = 0;
  o.display_end = 3000;
  o.can_zoom_by_rectangle = 0;
  o.label_by_name = 1;
  station.method().reports[0].report_fields = {0, 2, 3, 4, 5, 6, 9};
  c.display_min = 0;
  c.display_max = 40;
  w.resize(1000, 640);
  w.show();
  // The layout must follow the new size, because the apex below is computed from the panel's
  // geometry.
  w.LayOutView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ChromatogramViewWidget& view = *w.view();
  const view::ChromatogramView& v = view.view();
  const QPoint apex(v.SampleToPixel(0, 60), (v.geometry(0).top + v.geometry(0).bottom) / 2);
  QTest::mousePress(&view, Qt::LeftButton, {}, apex);
  // The button stays down while the picture is taken, since release hides the box. The wait lets
  // pending paint events run.
  QTest::qWait(100);
  w.grab().save(dir + "view-info-box.png");
  QTest::mouseRelease(&view, Qt::LeftButton, {}, apex);

  const std::unique_ptr<QMenu> menu = view.PopupMenu(view::PopupTarget{0, nullptr, 10, 1000});
  // popup() returns at once, where exec() would block until the menu closed, so the picture can be
  // taken here.
  menu->popup(view.mapToGlobal(apex));
  QTest::qWait(100);
  menu->grab().save(dir + "view-popup-menu.png");
  menu->hide();

  // Queued before the double click, which blocks while the dialog is open. The 200 ms give the
  // dialog time to paint, and reject leaves the settings as they were.
  QTimer::singleShot(200, [dir] {
    auto* d = dynamic_cast<HeaderFormatDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    d->grab().save(dir + "header-format.png");
    d->reject();
  });
  const view::PanelGeometry& p = v.geometry(0);
  QTest::mouseDClick(&view, Qt::LeftButton, {},
                     QPoint(v.plot_left() + 40, p.top - 2 * v.line_height() + v.line_height() / 2));

  w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
  RelayWindow* relays = OpenRelayWindow();
  ASSERT_NE(relays, nullptr);
  QTest::qWait(100);
  relays->grab().save(dir + "relay-window.png");
  QTest::keyClick(relays, Qt::Key_Escape);
  // A deferred delete waits for the event loop, so it is carried out here by hand. The window is
  // then looked up again below, because the earlier pointer may no longer be valid.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
  ASSERT_NE(OpenRelayWindow(), nullptr);
  QTest::qWait(100);
  QScreen* screen = w.screen();
  // Window 0 means the entire screen, so this picture also shows where the reopened window lies.
  if (screen != nullptr) screen->grabWindow(0).save(dir + "relay-window-again.png");
  w.RunCommand(kRelayWindowCommand, Qt::NoModifier);
}

}  // namespace
}  // namespace corv::ui
