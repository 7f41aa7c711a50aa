// CORV_SCREENSHOTS=DIR keeps pictures of the smoothing, subtract/add and
// deconvolution dialogs over the main window on a finished demo run
// (CORV_DEMO_RUN=the folder `make run` or `corvantile-cli acquire --dir`
// left it in), in the language of the environment, for a look by eye.
// Skipped otherwise.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <cstdlib>
#include <filesystem>

#include "core/ChromatogramFile.h"
#include "core/Messages.h"
#include "tests/ui/UiFixture.h"
#include "ui/AddSubtractDialog.h"
#include "ui/DeconvolutionDialog.h"
#include "ui/SmoothDialog.h"

namespace corv::ui {
namespace {

namespace fs = std::filesystem;

// The window with `dialog` drawn over its lower right part, as a user sees it.
void SaveOver(QWidget& window, QWidget& dialog, const QString& path) {
  dialog.show();
  dialog.adjustSize();
  QApplication::processEvents();
  QPixmap picture = window.grab();
  const QPixmap front = dialog.grab();
  QPainter painter(&picture);
  // No window manager draws the caption: a plain strip shows the title.
  const int caption = painter.fontMetrics().height() + 8;
  const QRect frame(std::max(0, picture.width() - front.width() - 40),
                    std::max(0, picture.height() - front.height() - caption - 40), front.width(),
                    front.height() + caption);
  painter.fillRect(frame, QColor(70, 90, 130));
  painter.setPen(Qt::white);
  painter.drawText(frame.adjusted(8, 0, 0, 0).topLeft() + QPoint(0, caption - 6),
                   dialog.windowTitle());
  painter.drawPixmap(frame.topLeft() + QPoint(0, caption), front);
  painter.setPen(Qt::darkGray);
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.end();
  picture.save(path);
}

// Not one of the checks: run it by name with --gtest_also_run_disabled_tests.
TEST(DataToolScreens, DISABLED_Pictures) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  const char* run = std::getenv("CORV_DEMO_RUN");
  if (out == nullptr || run == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS or CORV_DEMO_RUN not set";
  SetLanguage(LanguageFromEnvironment());
  const QString suffix = CurrentLanguage() == Language::Chinese ? "_zh.png" : "_en.png";
  const QString dir = QString(out) + "/";
  test::DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  Station& station = f.program->station();
  MainWindow& window = *f.program->window();
  // The demo's method names its files relative to its own folder.
  const fs::path before = fs::current_path();
  fs::current_path(run);
  ASSERT_TRUE(station.LoadMethod("DEFAULT.CON", true));
  for (int k = 0; k < 2; ++k) {
    const std::string file = "DEMO" + std::to_string(k + 1) + ".CHR";
    ASSERT_EQ(ReadChromatogram(station.chromatograms(), k, file), kChromRead) << file;
  }
  fs::current_path(before);
  for (Channel& c : station.channels()) c.display = 1;
  window.resize(1100, 820);
  window.show();
  window.LayOutView();
  QApplication::processEvents();

  SmoothDialog smooth(station.method().overall, &window);
  smooth.method->setCurrentIndex(kSavitzkyGolay);
  SaveOver(window, smooth, dir + "Smooth" + suffix);
  smooth.hide();

  {
    AddSubtractDialog arithmetic(station, {true, 1, 0, 0, 1000, 1000}, &window);
    arithmetic.show();
    arithmetic.count_factor->setValue(1150);
    arithmetic.preview->setChecked(true);
    QApplication::processEvents();
    SaveOver(window, arithmetic, dir + "AddSubtract" + suffix);
    arithmetic.reject();
  }

  KeptGaussianModel() = {};
  DeconvolutionDialog deconvolution(station, KeptGaussianModel(), &window);
  deconvolution.Press(DeconvolutionDialog::kCreate);
  deconvolution.Press(DeconvolutionDialog::kFindOptimum);
  deconvolution.Press(DeconvolutionDialog::kRecreate);
  QApplication::processEvents();
  SaveOver(window, deconvolution, dir + "Deconvolution" + suffix);
  deconvolution.hide();
  SetLanguage(Language::English);
}

}  // namespace
}  // namespace corv::ui
