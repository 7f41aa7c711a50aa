/*
 * Runs signature matching and signature saving for channel index 0. A matching closes the previous
 * dialog, searches under a wait cursor, and hands its result to a new modeless dialog that owns
 * it. One guarded static pointer tracks that dialog for the query and close functions here. Saving
 * passes a file chooser as a callback, so the save routine itself asks for the path.
 */
#include "ui/SignatureCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include "core/Messages.h"
#include "station/Station.h"
#include "tools/Signature.h"
#include "ui/DialogRegistry.h"
#include "ui/MainWindow.h"
#include "ui/RecordDialogParts.h"
#include "ui/ResultsCommands.h"
#include "ui/SignatureDialog.h"
#include "ui/UiTexts.h"
#include "ui/WaitCursor.h"

namespace corv::ui {

namespace {

QPointer<SignatureDialog>& DialogPointer() {
  static QPointer<SignatureDialog> dialog;
  return dialog;
}

using parts::Q;

view::Color ColorOf(const Rgb& c) {
  return {c.red, c.green, c.blue};
}

void MatchSignaturesCommand(MainWindow& window, Station& station) {
  // A post-run matching closes the dialog too: its data are replaced.
  station.before_signature_match = [] { CloseSignatureDialog(); };
  CloseSignatureDialog();
  auto match = std::make_unique<SignatureMatch>();
  bool matched = false;
  {
    const WaitCursor wait;  // the search runs to its end on this thread
    matched = MatchSignatures(station.channels(), 0, {}, station.host(), match.get());
  }
  // Without a match the old dialog is already closed, and neither the results nor a new dialog
  // follow.
  if (!matched) return;
  RefreshResults();
  const OverallSettings& o = station.method().overall;
  auto* dialog = new SignatureDialog(
      std::move(match), {{}, ColorOf(o.base_line_color), ColorOf(o.peak_color)}, &window);
  // A refused dialog was never shown, so closing cannot free it; the explicit delete releases it
  // together with the match it took over.
  if (!RegisterDialog(dialog, "Signature")) {
    delete dialog;
    return;
  }
  DialogPointer() = dialog;
  dialog->show();
}

void SaveSignatureCommand(MainWindow& window, Station& station) {
  RegisterSignatureTexts();
  const ChooseSignatureFile choose = [&window](const std::string& base) {
    QFileDialog dialog(&window, Q(LookupString(text::kSaveSignatureTitle)), Q(base));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Both spellings are listed for file systems that respect case: "(*.CHRSIG)" becomes
    // "(*.CHRSIG *.chrsig)".
    dialog.setNameFilters(
        {Q(LookupString(text::kSignatureFilter)).replace("*.CHRSIG", "*.CHRSIG *.chrsig"),
         Q(LookupString(text::kAllFilter))});
    dialog.setDefaultSuffix("CHRSIG");
    dialog.selectFile(Q(base));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::optional<std::string>();
    return std::optional<std::string>(dialog.selectedFiles().front().toStdString());
  };
  SaveSignature(station.channels(), 0, station.host(), &choose);
}

}  // namespace

SignatureDialog* OpenSignatureDialog() {
  return DialogPointer();
}

void CloseSignatureDialog() {
  if (SignatureDialog* open = DialogPointer()) {
    // Cleared first because Qt defers the deletion to the event loop; OpenSignatureDialog()
    // returns null at once.
    DialogPointer() = nullptr;
    open->close();  // deletes itself, and the matching with it
  }
}

int SignatureMenuTitle() {
  RegisterSignatureTexts();
  return text::kMenuSignatures;
}

bool RunSignatureCommand(MainWindow& window, Station& station, int id,
                         Qt::KeyboardModifiers /*modifiers*/) {
  if (id == kMatchSignaturesCommand) {
    MatchSignaturesCommand(window, station);
    return true;
  }
  if (id == kSaveSignatureCommand) {
    SaveSignatureCommand(window, station);
    return true;
  }
  return false;
}

}  // namespace corv::ui
