// Saves a picture of every settings dialog and the relay/pump window, for
// looking at them in each language: settings_screens OUTDIR (run under
// xvfb-run with LANGUAGE set).

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "core/Messages.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"
#include "ui/ChannelDetailsDialog.h"
#include "ui/ChannelsDialog.h"
#include "ui/DataloggerDialog.h"
#include "ui/OverallDialog.h"
#include "ui/PumpCalibrationDialog.h"
#include "ui/RelayWindow.h"
#include "ui/UiTexts.h"

using namespace corv;
using namespace corv::ui;

namespace {
// Shows the widget, shrinks or grows it to its contents and lets pending layout and paint events
// run before taking the picture. Without that step the picture could show an unfinished layout.
void Save(QWidget& w, const QString& path) {
  w.show();
  w.adjustSize();
  QApplication::processEvents();
  w.grab().save(path);
  w.hide();
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Checked after the application object is built because Qt removes its own options from the
  // arguments first.
  if (argc < 2) return 2;
  const QString out = argv[1];
  // The language has to be settled before the dialogs are built, since they take their texts while
  // being constructed.
  SetLanguage(LanguageFromEnvironment());
  RegisterUiTexts();
  // The suffix keeps the pictures of an English and a Chinese run apart in one directory.
  const QString suffix = CurrentLanguage() == Language::Chinese ? "_zh" : "_en";
  test::TempDir dir;
  test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
  HeadlessHost host;
  SteadyClock clock;
  Station station(host, clock, {dir.File("MELDRIX.INI"), dir.path(), {}, nullptr});
  ChannelTable& channels = station.channels();
  // Sample values so that the pictures show filled fields and checked boxes. They go into the
  // station before any dialog is built.
  channels[0].instrument = "GC-1 FID";
  channels[0].active = channels[0].display = channels[0].integrate = 1;
  // Channel 2 is the one shown by the details and datalogger dialogs below.
  channels[1].temperature_type = 2;
  channels[0].event_descriptions[0] = "Valve";
  channels[0].event_descriptions[1] = "Backflush";
  channels[0].relays[1] = 1;
  ChannelsDialog channels_dialog(station, false);
  Save(channels_dialog, out + "/channels" + suffix + ".png");
  ChannelsDialog sheet(station, true);
  Save(sheet, out + "/channels_sheet" + suffix + ".png");
  ChannelDetailsDialog details(station, 1);
  Save(details, out + "/details" + suffix + ".png");
  DataloggerDialog datalogger(channels, 1);
  Save(datalogger, out + "/datalogger" + suffix + ".png");
  OverallDialog overall(station);
  Save(overall, out + "/overall" + suffix + ".png");
  PumpCalibrationDialog pump(station.method().overall);
  Save(pump, out + "/pump_calibration" + suffix + ".png");
  // Built directly on the station without a parent, so no main window is needed.
  RelayWindow relays(station, nullptr);
  Save(relays, out + "/relays" + suffix + ".png");
  return 0;
}
