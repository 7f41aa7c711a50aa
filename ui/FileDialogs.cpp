/*
 * Asks the user for a file or folder through modal Qt dialogs and hands back the chosen path. The
 * chromatogram, control file and PDF functions share one pattern: set up a QFileDialog, show the
 * first debug box, run the dialog, show the second debug box and return the path. Cancelling gives
 * an empty string, or nullopt from the chromatogram dialog, whose reply also carries the channel
 * and options read from its extra panel. Nothing here reads or writes the chosen file.
 */
#include "ui/FileDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

#include "core/Messages.h"
#include "ui/PrintDialogs.h"
#include "ui/QtHost.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
QString T(int number) {
  return Q(LookupString(number));
}

// A filter text that matches both cases of its extension.
QString Filter(int text_number, const char* patterns) {
  // Qt takes the patterns from the parentheses, separated by spaces: a text "Data" with "*.asc
  // *.ASC" gives "Data (*.asc *.ASC)".
  return T(text_number) + " (" + patterns + ")";
}

// Shows what goes into a file dialog and what comes out of it. The strings are filled in by
// position and share one type, so two swapped arguments still compile and only show up in the
// wrong place.
struct DebugBoxes {
  QtHost& host;
  std::string file, title, dir, extension, filter;

  void Before() const {
    if (!host.debug_mode()) return;
    const std::string text =
        Message(text::kDebugDialogStart, {file, title, dir, extension, filter});
    QMessageBox::information(host.window(), T(text::kDebugTitle), Q(text));
  }
  // Runs for a cancelled dialog as well, which reports 0 and an empty path.
  void After(bool confirmed, const std::string& chosen) const {
    if (!host.debug_mode()) return;
    const std::string text = Message(text::kDebugDialogEnd, {int64_t{confirmed ? 1 : 0}, chosen});
    QMessageBox::information(host.window(), T(text::kDebugTitle), Q(text));
  }
};

// The extra panel below the chromatogram dialog; settings are read back only
// when the dialog is confirmed.
struct ChromatogramPanel {
  // The widgets belong to the dialog through their Qt parents, so these pointers are good only
  // while the dialog lives.
  QButtonGroup* channels = nullptr;
  QCheckBox* calibration = nullptr;
  QCheckBox* grouping = nullptr;
  QSpinBox* group_size = nullptr;
  QCheckBox* timestamp = nullptr;

  QWidget* Build(QFileDialog& dialog, const ChromatogramDialogRequest& r) {
    auto* panel = new QWidget(&dialog);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(T(text::kChannelLabel), panel));
    channels = new QButtonGroup(panel);
    // Button ids are channel indexes from 0 while the labels count from 1, so id 0 shows "1". A
    // requested channel outside the range leaves all of them unchecked.
    for (int k = 0; k < kChannelCount; ++k) {
      auto* b = new QRadioButton(QString::number(k + 1), panel);
      channels->addButton(b, k);
      row->addWidget(b);
      if (k == r.channel) b->setChecked(true);
    }
    row->addStretch();
    grid->addLayout(row, 0, 0, 1, 3);
    calibration = new QCheckBox(T(text::kIncludeCalibration), panel);
    calibration->setChecked(r.include_calibration);
    grid->addWidget(calibration, 1, 0, 1, 3);
    // These options exist only when saving. When opening, their pointers stay null, and the reply
    // then repeats the request's values.
    if (r.save) {
      grouping = new QCheckBox(T(text::kSummarize), panel);
      grouping->setChecked(r.grouping);
      group_size = new QSpinBox(panel);
      // The range must be set before the value: a new spin box ends at 99 and would cut a group
      // size of 500 down to that. A size below 1 becomes 1.
      group_size->setRange(1, 100000);
      group_size->setValue(r.group_size);
      grid->addWidget(grouping, 2, 0);
      grid->addWidget(group_size, 2, 1);
      grid->addWidget(new QLabel(T(text::kAsciiOnly), panel), 2, 2);
      timestamp = new QCheckBox(T(text::kIncludeTimestamp), panel);
      timestamp->setChecked(r.timestamp);
      grid->addWidget(timestamp, 3, 0, 1, 3);
    }
    // Clicking a channel replaces the file name by that channel's own. The request is captured by
    // copy, and the check mark set above does not trigger this, so the proposed name stands until
    // the user clicks.
    QObject::connect(channels, &QButtonGroup::idClicked, &dialog, [&dialog, r](int k) {
      dialog.selectFile(Q(r.channel_names[static_cast<size_t>(k)]));
    });
    return panel;
  }
};

}  // namespace

std::optional<ChromatogramDialogReply> AskChromatogramFile(const ChromatogramDialogRequest& r,
                                                           QtHost& host) {
  QFileDialog dialog(host.window(), Q(r.title), Q(r.initial_dir));
  // Qt's own dialog is needed because the panel is added to its grid layout, which a native dialog
  // does not offer.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt's overwrite question is off, so the returned path may name an existing file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = {Filter(text::kBinaryFilter, "*.chr *.CHR"),
                               Filter(text::kAsciiFilter, "*.asc *.ASC"),
                               Filter(text::kAllFilter, "*")};
  dialog.setNameFilters(filters);
  // The index follows the list above: 0 is binary, 1 is text, 2 is all files.
  dialog.selectNameFilter(filters[r.ascii ? 1 : 0]);
  dialog.selectFile(Q(r.proposed_name));
  ChromatogramPanel panel;
  // The panel goes into a new last row, across all columns of the dialog's grid.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(panel.Build(dialog, r), grid->rowCount(), 0, 1, grid->columnCount());

  const DebugBoxes debug{host,          r.proposed_name,         r.title,
                         r.initial_dir, r.ascii ? "ASC" : "CHR", filters.join(";").toStdString()};
  debug.Before();
  // Accepting without a selected file counts as cancelled, which also makes first() below valid.
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const std::string chosen = confirmed ? dialog.selectedFiles().first().toStdString() : "";
  debug.After(confirmed, chosen);
  if (!confirmed) return std::nullopt;

  ChromatogramDialogReply reply;
  reply.path = chosen;
  // checkedId() is -1 when no channel button is checked; the requested channel is then kept.
  reply.channel = panel.channels->checkedId() >= 0 ? panel.channels->checkedId() : r.channel;
  // The first filter is the binary variant; the others read and write text.
  reply.ascii = dialog.selectedNameFilter() != filters[0];
  reply.include_calibration = panel.calibration->isChecked();
  reply.grouping = panel.grouping != nullptr ? panel.grouping->isChecked() : r.grouping;
  reply.group_size = panel.group_size != nullptr ? panel.group_size->value() : r.group_size;
  reply.timestamp = panel.timestamp != nullptr ? panel.timestamp->isChecked() : r.timestamp;
  return reply;
}

std::string AskControlFile(bool save, const std::string& dir, QtHost& host) {
  const QString title = T(save ? text::kSaveControlFile : text::kLoadControlFile);
  QFileDialog dialog(host.window(), title, Q(dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The save dialog asks its own overwrite question afterwards.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QString filter = Filter(text::kControlFilter, "*.con *.CON");
  dialog.setNameFilter(filter);
  // Added when the user types a name without an extension: RUN becomes RUN.CON.
  dialog.setDefaultSuffix("CON");
  dialog.selectFile("DEFAULT.CON");
  const DebugBoxes debug{host, "DEFAULT.CON", title.toStdString(),
                         dir,  "CON",         filter.toStdString()};
  debug.Before();
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const std::string chosen = confirmed ? dialog.selectedFiles().first().toStdString() : "";
  debug.After(confirmed, chosen);
  return chosen;
}

std::string AskPdfFile(const std::string& proposed, QtHost& host) {
  // Must run before the lookups below, which use the print texts.
  RegisterPrintTexts();
  const QString title = T(ptext::kSavePdfTitle);
  QFileDialog dialog(host.window(), title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The overwrite question is left on here, so Qt asks before it accepts an existing file.
  dialog.setFileMode(QFileDialog::AnyFile);
  // Used as it stands, without Filter(), so the text itself has to contain the pattern.
  const QString filter = T(ptext::kPdfFilter);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix("pdf");
  dialog.selectFile(Q(proposed));
  const DebugBoxes debug{host, proposed, title.toStdString(), "", "PDF", filter.toStdString()};
  debug.Before();
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const std::string chosen = confirmed ? dialog.selectedFiles().first().toStdString() : "";
  debug.After(confirmed, chosen);
  return chosen;
}

// getExistingDirectory() returns an empty string when the user cancels, and that is passed on.
std::string AskFolder(QtHost& host) {
  return QFileDialog::getExistingDirectory(host.window(), T(text::kChooseFolder)).toStdString();
}

}  // namespace corv::ui
