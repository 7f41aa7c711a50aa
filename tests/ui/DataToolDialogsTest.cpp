// The smoothing, subtract/add and deconvolution dialogs on the offscreen
// platform, reached through their commands on a desktop program with the
// fake driver: what they change in the channels, what they keep, and what
// they tell the user when they cannot act.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

#include "core/Messages.h"
#include "integration/Reintegrate.h"
#include "tests/ui/UiFixture.h"
#include "tools/Smoothing.h"
#include "ui/AddSubtractDialog.h"
#include "ui/DataToolCommands.h"
#include "ui/DeconvolutionDialog.h"
#include "ui/SmoothDialog.h"

namespace corv::ui {
namespace {

using test::DesktopFixture;

// Runs `act` on the modal dialog that opens next; `act` must close it.
void OnNextDialog(std::function<void(QDialog&)> act) {
  // The zero timer fires once the dialog's own event loop runs, so this must be called before the
  // RunCommand that opens the dialog and then blocks until it closes.
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // An ASSERT inside the lambda leaves only the lambda: with no modal dialog open the failure is
    // recorded and `act` is not run.
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

// Each test gets its own desktop program and channels, but the settings behind
// KeptArithmeticSettings() and KeptGaussianModel() outlive a dialog, so the tests that depend on
// them reset them first.
class DataToolDialogsTest : public ::testing::Test {
 protected:
  DataToolDialogsTest() {
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the function
    // and cannot be used in a constructor.
    EXPECT_TRUE(f.program->Start());
    for (Channel& c : channels()) {
      c.integrate = 1;
      c.area_reject = 0.1;
    }
  }

  MainWindow& window() { return *f.program->window(); }
  Station& station() { return f.program->station(); }
  ChannelTable& channels() { return station().channels(); }

  // Keeps capacity and sample_count equal to the vector's size. It does not integrate, so the
  // channel's peak results are not brought up to date with the new samples.
  void Load(int k, const std::vector<Sample>& samples) {
    Channel& c = channels()[k];
    c.samples = samples;
    c.capacity = c.sample_count = static_cast<int32_t>(samples.size());
  }
  // Gaussians (centre, height, sd) over `n` samples, with a small sawtooth
  // for the smoothing to work on, integrated.
  void LoadPeaks(int k, std::initializer_list<GaussianPeak> peaks, int n = 200) {
    std::vector<Sample> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      double v = 0;
      // The peaks add up at each index, and at its own centre a peak gives its full height: with
      // {60, 5000, 6} and {130, 3000, 8}, index 60 holds 5000 because the second term is
      // practically nil there.
      for (const GaussianPeak& p : peaks)
        v += p.height * std::exp(-0.5 * std::pow((i - p.time) / p.sd, 2));
      s[static_cast<size_t>(i)] = static_cast<Sample>(v);
    }
    // The samples go in before Reintegrate, since the peak results have to come from them.
    Load(k, s);
    Reintegrate(channels(), k, station().integration());
  }
  std::vector<std::string> Told() {
    std::vector<std::string> told;
    // The exchange empties the fixture's list, so each call returns only what was told since the
    // previous one, and a test can check the same message twice.
    for (const Question& q : std::exchange(f.questions, {})) told.push_back(q.text);
    return told;
  }
  // Copies the samples of every channel, so a later comparison is by value and also catches a
  // change in a channel the test did not mean to touch.
  std::array<std::vector<Sample>, kChannelCount> Samples() {
    std::array<std::vector<Sample>, kChannelCount> all;
    for (int k = 0; k < kChannelCount; ++k) all[static_cast<size_t>(k)] = channels()[k].samples;
    return all;
  }

  DesktopFixture f;
};

// Repeats 1000, 1040, 1080 and lifts indices 41 to 59 by 3000: index 41 gives 1000 + 2 * 40 + 3000
// = 4080, index 60 is back at 1000. The steps and edges give smoothing something to change.
std::vector<Sample> Ripple(int n) {
  std::vector<Sample> s;
  for (int i = 0; i < n; ++i) s.push_back(1000 + (i % 3) * 40 + (i > 40 && i < 60 ? 3000 : 0));
  return s;
}

TEST_F(DataToolDialogsTest, SmoothingKeepsItsSettingsAndSmoothsOnlyOnApply) {
  const std::vector<Sample> source = Ripple(100), other = Ripple(80);
  struct Case {
    const char* name;
    const char* order;
    const char* width;
    const char* iterations;
    bool apply;
    std::string told;  // what the user is told; empty: nothing
    bool smoothed;
  } cases[] = {
      {"Savitzky-Golay applied", "3", "3", "2", true, "", true},
      {"closed", "3", "3", "2", false, "", false},
      {"order above twice the width", "7", "3", "1", true,
       Message(msg::kSmoothOrderTooHigh, {int64_t{7}, int64_t{4}}), false},
      {"no iterations", "2", "3", "0", true, Message(msg::kSmoothIterations, {int64_t{0}}), false},
  };
  for (const Case& c : cases) {
    // All three channels and the settings are set afresh for each case, so neither an earlier
    // smoothed target nor earlier settings can make a later case pass.
    Load(0, source);
    Load(1, other);
    Load(2, other);
    station().method().overall = {};
    OnNextDialog([&c](QDialog& d) {
      // The cast to a reference throws if the command opened some other dialog, so the test fails
      // instead of working on the wrong widgets.
      auto& s = dynamic_cast<SmoothDialog&>(d);
      s.source->setCurrentIndex(0);
      s.destination->setCurrentIndex(2);
      s.method->setCurrentIndex(kSavitzkyGolay);
      s.order->setText(c.order);
      s.width->setText(c.width);
      s.iterations->setText(c.iterations);
      (c.apply ? s.apply : s.close_button)->click();
    });
    window().RunCommand(cmd::kSmoothing, Qt::NoModifier);

    const OverallSettings& o = station().method().overall;
    // Checked for every case, since the fields are stored on Close and on a refused Apply just as
    // on a successful one.
    EXPECT_EQ(o.smooth_source_channel, 0) << c.name;
    EXPECT_EQ(o.smooth_target_channel, 2) << c.name;
    EXPECT_EQ(o.smooth_type, kSavitzkyGolay) << c.name;
    EXPECT_EQ(std::to_string(o.smooth_order), c.order) << c.name;
    EXPECT_EQ(std::to_string(o.smooth_width), c.width) << c.name;
    EXPECT_EQ(std::to_string(o.smooth_iterations), c.iterations) << c.name;
    EXPECT_EQ(Told(),
              c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told})
        << c.name;
    EXPECT_EQ(channels()[0].samples, source) << c.name;
    // Channel 1 is neither source nor destination and must stay as loaded.
    EXPECT_EQ(channels()[1].samples, other) << c.name;
    if (c.smoothed) {
      SmoothOutcome outcome;
      // The expected samples come from running SmoothSamples with the settings the dialog stored,
      // which ties the command to those settings. The next check rules out a plain copy of the
      // source, and the count shows the target going from 80 samples to the source's 100.
      EXPECT_EQ(channels()[2].samples, SmoothSamples(source, 100, SmoothSettingsOf(o), outcome))
          << c.name;
      EXPECT_NE(channels()[2].samples, source) << c.name;
      EXPECT_EQ(channels()[2].sample_count, 100) << c.name;
    } else {
      EXPECT_EQ(channels()[2].samples, other) << c.name;
    }
  }
}

TEST_F(DataToolDialogsTest, SmoothingFieldsThatDoNotReadKeepTheirValues) {
  OverallSettings& o = station().method().overall;
  o.smooth_width = 4;
  SmoothDialog d(o);
  EXPECT_EQ(d.width->text(), "4");
  // Text that is no number leaves the stored 4 alone, while -1 does read as a number and is
  // stored, because Store does not check ranges.
  d.width->setText("wide");
  d.order->setText("-1");
  d.Store(o);
  EXPECT_EQ(o.smooth_width, 4);
  EXPECT_EQ(o.smooth_order, -1);  // refused later, with the reason
}

TEST_F(DataToolDialogsTest, PreviewPutsTheDestinationBackExactly) {
  KeptArithmeticSettings() = {};
  const std::vector<Sample> destination{100, 200, 300, 400, 500, 600};
  Load(0, destination);
  Load(1, {10, 20, 30, 40});
  {
    AddSubtractDialog d(station(), KeptArithmeticSettings());
    EXPECT_EQ(d.direction->text(), "from");
    d.preview->setChecked(true);
    // Channel 1 is subtracted index by index, 100 - 10 = 90 up to 400 - 40 = 360. It has only four
    // samples, so the last two of the destination stay.
    EXPECT_EQ(channels()[0].samples, (std::vector<Sample>{90, 180, 270, 360, 500, 600}));
    d.count_factor->setValue(1200);  // each move starts again from the kept samples
    EXPECT_EQ(d.count_factor_value->text(), "1.20");
    // With the factor at 1.20 the first sample is 100 - 12 = 88. Working on the previewed 90 would
    // have given 78.
    EXPECT_EQ(channels()[0].samples, (std::vector<Sample>{88, 176, 264, 352, 500, 600}));
    d.add->setChecked(true);
    EXPECT_EQ(d.direction->text(), "to");
    EXPECT_EQ(channels()[0].samples, (std::vector<Sample>{112, 224, 336, 448, 500, 600}));
    d.preview->setChecked(false);
    EXPECT_EQ(channels()[0].samples, destination);

    d.preview->setChecked(true);
    // Rejecting with the preview still on must restore the samples too, or a cancelled dialog
    // would leave its trial result in the channel.
    d.reject();
    EXPECT_EQ(channels()[0].samples, destination);
    EXPECT_FALSE(d.preview->isChecked());
  }
  EXPECT_TRUE(KeptArithmeticSettings().subtract);  // Cancel keeps nothing

  // OK ends the preview, then combines for real and keeps the settings.
  OnNextDialog([](QDialog& dialog) {
    auto& d = dynamic_cast<AddSubtractDialog&>(dialog);
    // The preview is left on so that OK has to undo it first; otherwise the subtraction would be
    // applied on top of the previewed samples.
    d.preview->setChecked(true);
    // With an offset of 1, index 1 becomes 200 - 10, index 2 300 - 20 and index 3 400 - 30. Index
    // 0 has no source sample and stays 100.
    d.time_offset->setValue(1);
    d.ok->click();
  });
  window().RunCommand(cmd::kAddSubtract, Qt::NoModifier);
  // Shifted right by one; only the indices below both lengths change.
  EXPECT_EQ(channels()[0].samples, (std::vector<Sample>{100, 190, 280, 370, 500, 600}));
  EXPECT_EQ(KeptArithmeticSettings().time_offset, 1);
  EXPECT_TRUE(Told().empty());
}

TEST_F(DataToolDialogsTest, EmptyChannelsAreToldAndChangeNothing) {
  KeptArithmeticSettings() = {};
  Load(0, {5, 6, 7});
  channels()[1] = Channel{};
  AddSubtractDialog d(station(), KeptArithmeticSettings());
  d.preview->setChecked(true);
  // The box unchecks itself when the preview is refused, so it never claims a preview that is not
  // there.
  EXPECT_FALSE(d.preview->isChecked());
  EXPECT_FALSE(d.previewing());
  EXPECT_EQ(Told(), std::vector<std::string>{"One or both channels are empty"});

  OnNextDialog([](QDialog& dialog) { dynamic_cast<AddSubtractDialog&>(dialog).ok->click(); });
  window().RunCommand(cmd::kAddSubtract, Qt::NoModifier);
  EXPECT_EQ(Told(), std::vector<std::string>{"One or both channels are empty"});
  EXPECT_EQ(channels()[0].samples, (std::vector<Sample>{5, 6, 7}));
}

TEST_F(DataToolDialogsTest, SlidersShowTheirValuesAndResetPutsThemBack) {
  AddSubtractDialog d(station(), {true, 1, 0, -7, 1250, 800});
  // The offset reaches half the slider's width either way, also after a resize.
  d.show();
  for (int wider : {0, 160}) {
    d.resize(d.width() + wider, d.height());
    // The resize reaches the slider through the layout, so events are processed before its width
    // is read.
    QApplication::processEvents();
    const int half = d.time_offset->width() / 2;
    EXPECT_GE(half, 120);
    EXPECT_EQ(d.time_offset->minimum(), -half);
    EXPECT_EQ(d.time_offset->maximum(), half);
  }
  // The factor sliders count in thousandths: 700 stands for 0.70, 1300 for 1.30, and 1250 is shown
  // as 1.25.
  EXPECT_EQ(d.time_factor->minimum(), 700);
  EXPECT_EQ(d.count_factor->maximum(), 1300);
  EXPECT_EQ(d.time_offset_value->text(), "-7");
  EXPECT_EQ(d.time_factor_value->text(), "1.25");
  EXPECT_EQ(d.count_factor_value->text(), "0.80");
  d.reset->click();
  const ArithmeticSettings s = d.Settings();
  EXPECT_EQ(std::tie(s.time_offset, s.time_factor, s.count_factor), std::make_tuple(0, 1000, 1000));
  EXPECT_EQ(d.time_factor_value->text(), "1.00");
}

TEST_F(DataToolDialogsTest, DeconvolutionFindsABetterFitAndLeavesTheChannelsOnClose) {
  KeptGaussianModel() = {};
  LoadPeaks(0, {{60, 5000, 6}, {130, 3000, 8}});
  ASSERT_EQ(channels()[0].peak_results.size(), 2u);
  // This window is not modal: the command returns while it is open, so no OnNextDialog is needed
  // here.
  window().RunCommand(cmd::kDeconvolution, Qt::NoModifier);
  DeconvolutionDialog* d = OpenDeconvolutionWindow();
  ASSERT_NE(d, nullptr);
  window().RunCommand(cmd::kDeconvolution, Qt::NoModifier);
  EXPECT_EQ(OpenDeconvolutionWindow(), d);  // one window at a time

  d->button(DeconvolutionDialog::kCreate)->click();
  EXPECT_EQ(d->peaks[0].time->text(), "60");
  EXPECT_EQ(d->peaks[1].height->text(), "3000");
  // The first estimate is 10.0 although the peak was made with 8, which leaves the search for the
  // optimum something to improve.
  EXPECT_EQ(d->peaks[1].sd->text(), "10.0");
  d->button(DeconvolutionDialog::kCombine)->click();
  d->button(DeconvolutionDialog::kRemainingBaseline)->click();
  // Copied by value, because the search below changes the kept model. `m` is a reference on
  // purpose and follows each later button press.
  const double start = KeptGaussianModel().deviation;
  EXPECT_EQ(d->deviation->text().toStdString(), Message(msg::kBaselineDeviation, {start}));

  d->button(DeconvolutionDialog::kFindOptimum)->click();
  const GaussianModel& m = KeptGaussianModel();
  EXPECT_LT(m.deviation, start / 10);
  EXPECT_GT(m.improvements, 0);
  EXPECT_EQ(d->counters->text().toStdString(),
            "Iterations=" + std::to_string(m.iterations) +
                ", Improvements=" + std::to_string(m.improvements));
  EXPECT_EQ(d->peaks[0].sd->text(), "6.0");
  const double time2 = m.peaks[1].time;
  d->button(DeconvolutionDialog::kLeft + 6)->click();  // peak 2 one sample left
  EXPECT_EQ(m.peaks[1].time, time2 - 1);
  EXPECT_EQ(d->peaks[1].time->text(), QString::number(time2 - 1));

  // Taken after all the button presses, so the comparison shows that closing the window alone
  // neither undoes nor changes anything in the channels.
  const auto before = Samples();
  d->reject();
  QApplication::processEvents();
  EXPECT_EQ(OpenDeconvolutionWindow(), nullptr);
  EXPECT_EQ(Samples(), before);
  EXPECT_TRUE(Told().empty());

  // A new window carries on from the kept model.
  window().RunCommand(cmd::kDeconvolution, Qt::NoModifier);
  ASSERT_NE(OpenDeconvolutionWindow(), nullptr);
  // The fitted 6.0 is there without Create being pressed again, so it can only come from the kept
  // model.
  EXPECT_EQ(OpenDeconvolutionWindow()->peaks[0].sd->text(), "6.0");
  OpenDeconvolutionWindow()->reject();
}

TEST_F(DataToolDialogsTest, DeconvolutionWithOnePeakSaysSoAndChangesNothing) {
  KeptGaussianModel() = {};
  LoadPeaks(0, {{60, 5000, 6}});
  const auto before = Samples();
  DeconvolutionDialog d(station(), KeptGaussianModel());
  d.button(DeconvolutionDialog::kCreate)->click();
  EXPECT_EQ(Told(), std::vector<std::string>{Message(msg::kTooFewPeaks, {int64_t{1}})});
  EXPECT_EQ(Samples(), before);
  // The field still shows 0, so the refused Create did not fill in the single peak either.
  EXPECT_EQ(d.peaks[0].time->text(), "0");
}

}  // namespace
}  // namespace corv::ui
