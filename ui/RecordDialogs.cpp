/*
 * Runs the dialogs that edit one channel's records and supplies the file chooser they use. The
 * Edit functions share a shape: refuse a channel out of range, register the texts, run the dialog,
 * then store or rebuild what the change touched and report the outcome. The event and program
 * dialogs also run under an AskerScope, which fills the shared RecordFileAsker slot, so that
 * AskRecordFile called during the dialog follows the debug mode of the station's host.
 */
#include "ui/RecordDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "integration/PeakResults.h"
#include "integration/Reintegrate.h"
#include "station/Station.h"
#include "ui/CommentsDialog.h"
#include "ui/DialogRegistry.h"
#include "ui/EventDialogs.h"
#include "ui/IntegrationDialog.h"
#include "ui/PostrunDialog.h"
#include "ui/ProgramDialogs.h"
#include "ui/QtHost.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordTexts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using namespace parts;

namespace {

bool ValidChannel(int channel) {
  return channel >= 0 && channel < kChannelCount;
}

// While debug mode is on, every file dialog is announced before and after.
void DebugBox(QWidget* parent, const std::string& text) {
  QMessageBox::information(parent, T(text::kDebugTitle), Q(text));
}

std::string AskWithQt(QWidget* parent, const FileRequest& r, bool debug) {
  QFileDialog dialog(parent, Q(r.title), Q(r.dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QString ext = Q(r.extension);
  // Both spellings of the extension go into the pattern: "EVT" appends " (*.evt *.EVT)" to the
  // filter's own text.
  const QString filter = Q(r.filter) + " (*." + ext.toLower() + " *." + ext.toUpper() + ")";
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(ext);
  if (!r.proposed.empty()) dialog.selectFile(Q(r.proposed));
  if (debug)
    DebugBox(parent, Message(text::kDebugDialogStart,
                             {r.proposed, r.title, r.dir, r.extension, S(filter)}));
  // Accepting with nothing selected counts as cancelling, so first() is not called on an empty
  // list.
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const std::string chosen = confirmed ? S(dialog.selectedFiles().first()) : std::string();
  if (debug) DebugBox(parent, Message(text::kDebugDialogEnd, {int64_t{confirmed ? 1 : 0}, chosen}));
  return chosen;
}

}  // namespace

// Returned by reference so that a caller can replace the asker. An empty function means that none
// is set.
FileAsker& RecordFileAsker() {
  static FileAsker asker;
  return asker;
}

std::string AskRecordFile(QWidget* parent, const FileRequest& request) {
  if (RecordFileAsker()) return RecordFileAsker()(parent, request);
  // There is no station here to ask for the debug mode, so the boxes stay off.
  return AskWithQt(parent, request, false);
}

namespace {

// The asker in force: the test's, else Qt's file dialog.
FileAsker AskerFor(Station& station) {
  if (RecordFileAsker()) return RecordFileAsker();
  // A host that is not a QtHost has no debug mode to read and counts as off.
  const auto* qt_host = dynamic_cast<QtHost*>(&station.host());
  const bool debug = qt_host != nullptr && qt_host->debug_mode();
  // The flag is copied into the asker, so a mode switched during the dialog shows at the next one.
  return [debug](QWidget* parent, const FileRequest& r) { return AskWithQt(parent, r, debug); };
}

// Makes the station's asker the one the dialogs call for the time of one
// dialog, so that the debug boxes follow the program's debug mode.
class AskerScope {
 public:
  // The old asker is saved before the body overwrites the slot. AskerFor returns an asker already
  // in the slot, so a nested scope keeps the outer one in force.
  explicit AskerScope(Station& station) : previous_(RecordFileAsker()) {
    RecordFileAsker() = AskerFor(station);
  }
  ~AskerScope() { RecordFileAsker() = previous_; }
  // A copy would put the saved asker back a second time, perhaps over a newer one.
  AskerScope(const AskerScope&) = delete;
  AskerScope& operator=(const AskerScope&) = delete;

 private:
  FileAsker previous_;
};

}  // namespace

bool EditIntegration(QWidget* parent, Station& station, int channel) {
  if (!ValidChannel(channel)) return false;
  RegisterRecordTexts();
  Channel& c = station.channels()[channel];
  IntegrationDialog dialog(c, DialogDecimalPoint(), parent);
  if (ExecDialog(&dialog, "Integration") != QDialog::Accepted) return false;
  // Stored before the rebuild, which works from the channel's values.
  dialog.Store(c);
  // The new sensitivities take effect at the next re-integration; the
  // weights, spike and merge settings now.
  BuildPeakResults(station.channels(), channel, station.integration());
  station.host().RequestRedraw(channel);
  return true;
}

bool EditEvents(QWidget* parent, Station& station, int channel) {
  if (!ValidChannel(channel)) return false;
  RegisterRecordTexts();
  AskerScope asker(station);
  EventsDialog dialog(station, channel, parent);
  ExecDialog(&dialog, "Events");
  // The dialog's result code is ignored: the dialog itself tells what it changed. A change to the
  // method alone returns true without a new integration.
  if (dialog.table_changed()) {
    Reintegrate(station.channels(), channel, station.integration());
    station.host().RequestRedraw(channel);
  }
  return dialog.table_changed() || dialog.method_changed();
}

bool EditProgram(QWidget* parent, Station& station, int channel) {
  if (!ValidChannel(channel)) return false;
  RegisterRecordTexts();
  // Declared before the dialog, so the asker outlives it.
  AskerScope asker(station);
  ProgramDialog dialog(station, channel, parent);
  ExecDialog(&dialog, "Temperature");
  if (!dialog.changed()) return false;
  // The temperature column follows the program.
  BuildPeakResults(station.channels(), channel, station.integration());
  station.host().RequestRedraw(channel);
  return true;
}

bool EditPostrun(QWidget* parent, Station& station, int channel) {
  if (!ValidChannel(channel)) return false;
  RegisterRecordTexts();
  Channel& c = station.channels()[channel];
  PostrunDialog dialog(c, DialogDecimalPoint(), parent);
  if (ExecDialog(&dialog, "Postrun") != QDialog::Accepted) return false;
  dialog.Store(c);
  return true;
}

bool EditComments(QWidget* parent, Station& station, int channel) {
  if (!ValidChannel(channel)) return false;
  RegisterRecordTexts();
  Channel& c = station.channels()[channel];
  CommentsDialog dialog(c, parent);
  if (ExecDialog(&dialog, "Comments") != QDialog::Accepted) return false;
  dialog.Store(c);
  return true;
}

}  // namespace corv::ui
