/*
 * Puts the autosampler queue on screen and lets the user edit, load, save, print, start and stop
 * it. The rows and settings live in the station's queue; the main window copies settings into its
 * controls with ReadControls(), back with ApplyControls(), and redraws the rows in Refresh(),
 * which the queue also calls through its changed hook. Adding or editing a single row loads that
 * row's control file into the station, lets the entry dialog change the loaded channels, then
 * saves the file again. The grid dialog instead works on its own copy of the rows and hands it
 * over when the user confirms saving.
 */
#include "ui/AutosamplerWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "automation/QueueFile.h"
#include "automation/QueuePrint.h"
#include "automation/QueueTexts.h"
#include "core/FileIdentity.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "method/ControlFile.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"
#include "postrun/ReportTexts.h"
#include "postrun/ResultsFile.h"
#include "station/Station.h"
#include "ui/DialogRegistry.h"
#include "ui/Printing.h"
#include "ui/RecordDialogParts.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

namespace qt = queue_text;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
QString T(int number) {
  return Q(LookupString(number));
}
std::string S(const QString& s) {
  return s.toStdString();
}

// An index past the end of the registered labels gives an empty string, so a short list leaves a
// blank caption instead of reading out of bounds.
QString Label(int number, size_t index) {
  const std::vector<std::string> labels = qt::Labels(number);
  return index < labels.size() ? Q(labels[index]) : QString();
}

std::string AskFile(QWidget* parent, int title, int filter, const std::string& proposed,
                    bool save) {
  // An empty result means the user cancelled, and callers test for that before they go on. Saving
  // accepts a name that does not exist yet; opening insists on an existing file.
  QFileDialog dialog(parent, T(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(T(filter));
  if (!proposed.empty()) dialog.selectFile(Q(proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return S(dialog.selectedFiles().first());
}

// A number typed with the user's separator in the form the control file
// keeps ("." between the digits); other text stays as typed, for the
// field's setter to refuse.
std::string FileNumberText(const std::string& text, char point) {
  if (point == '.') return text;
  std::string plain = text;
  // The first and last characters are left alone because they lack a neighbour on one side: with a
  // comma as separator "1,5" becomes "1.5", while ",5" and "a, b" stay as typed. Writing the bound
  // as i + 1 < size also keeps an empty text from wrapping the unsigned size. The cast is needed
  // because isdigit is undefined for negative char values.
  for (size_t i = 1; i + 1 < plain.size(); ++i)
    if (plain[i] == point && std::isdigit(static_cast<unsigned char>(plain[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(plain[i + 1])))
      plain[i] = '.';
  return plain;
}

// Colours of the list's alternating bands.
const QColor kBandColors[2] = {QColor(255, 255, 255), QColor(224, 236, 255)};

QPushButton* Button(QWidget* parent, const QString& text, int id) {
  auto* b = new QPushButton(text, parent);
  b->setProperty(kControlIdProperty, id);
  // In a dialog, push buttons are auto-default unless told otherwise, so Enter in a spin box or
  // line edit could press one of them. With this off, Enter there does not start the queue or
  // delete a row.
  b->setAutoDefault(false);
  return b;
}

// OK and Cancel in the user's language, wired to the dialog.
QDialogButtonBox* OkCancelBox(QDialog* dialog) {
  return parts::OkCancel(dialog, [dialog] { dialog->accept(); });
}

}  // namespace

// One set of replaceable file and edit dialogs for the whole process. A member that is set is
// called in place of the real dialog; an empty one leaves the real dialog in use.
AutosamplerFileSeams& AutosamplerSeams() {
  static AutosamplerFileSeams seams;
  return seams;
}

// `row` counts from 1 and must name an existing entry, since it indexes the entries unchecked. Row
// 3, while it is running, reads "*3", padding, a tab, then control file, data file and sample name
// joined by " / ". A row without a control file shows "*" in its place and has no sample name. The
// sample is looked up through the control file on each call, so every redraw of the list does this
// for each row.
std::string QueueListLine(const Station& station, int row) {
  Station& s = const_cast<Station&>(station);
  const AutosamplerQueue& q = s.queue();
  const QueueEntry& e = q.entries[static_cast<size_t>(row - 1)];
  char number[16];
  // Pads the number to four characters, so 3 becomes "3" and three spaces; the buffer has room for
  // any int.
  std::snprintf(number, sizeof number, "%-4d", row);
  const bool current = q.state() == kQueueRunning && q.current_row() == row;
  const std::string con = e.control_file.str();
  std::string line =
      std::string(current ? "*" : "") + number + "\t" + (con.empty() ? "*" : FileNamePart(con));
  if (!e.data_file.empty()) line += " / " + e.data_file.str();
  if (!con.empty())
    if (const std::optional<std::string> sample = ControlFileSampleName(con);
        sample && !TrimSpaces(*sample).empty())
      line += " / " + *sample;
  return line;
}

// ---------------------------------------------------------------- Window

AutosamplerWindow::AutosamplerWindow(Station& station, QWidget* parent)
    : QDialog(parent), station_(station) {
  qt::RegisterQueueTexts();
  setModal(false);
  // Whoever creates the window decides whether closing destroys it; Open() in the commands file
  // switches this on for the one it allocates.
  setAttribute(Qt::WA_DeleteOnClose, false);
  RegisterDialog(this, "Autosampler");

  list_ = new QListWidget(this);
  list_->setProperty(kControlIdProperty, 100);
  list_->setMinimumSize(360, 260);
  // The row numbers are padded with spaces, which line up only in a fixed-width font.
  QFont mono = list_->font();
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFamily("Monospace");
  list_->setFont(mono);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });

  start_ = Button(this, T(qt::kStart), 1);
  connect(start_, &QPushButton::clicked, this, [this] { StartStop(); });

  const std::vector<std::string> names = qt::Labels(qt::kButtons);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(start_);
  // The order must match the captions in qt::kButtons, as both are indexed by the same i below.
  // The position also sets the control id: Add is 10, Close is 21.
  const std::array<std::function<void()>, 12> actions = {
      [this] { Add(); },     [this] { AddMultiple(); }, [this] { Edit(); },
      [this] { Delete(); },  [this] { Clear(); },       [this] { Move(-1); },
      [this] { Move(1); },   [this] { Load(); },        [this] { Save(); },
      [this] { EditAll(); }, [this] { Print(); },       [this] { CloseWindow(); }};
  for (size_t i = 0; i < actions.size(); ++i) {
    QPushButton* b = Button(this, i < names.size() ? Q(names[i]) : QString(), 10 + int(i));
    connect(b, &QPushButton::clicked, this, actions[i]);
    // Groups: adding, editing, moving, files, the whole queue, closing.
    if (i == 2 || i == 5 || i == 7 || i == 9 || i == 11) buttons->addSpacing(8);
    buttons->addWidget(b);
  }
  buttons->addStretch();

  reprocess = new QCheckBox(T(qt::kReprocess), this);
  pause = new QCheckBox(T(qt::kPause), this);
  start_at = new QSpinBox(this);
  start_at->setRange(0, 99999);
  stop_at = new QSpinBox(this);
  stop_at->setRange(0, 99999);
  use_delay = new QRadioButton(T(qt::kDelay), this);
  delay = new QDoubleSpinBox(this);
  delay->setRange(0, 99999);
  // The queue keeps the delay in thousandths of the unit shown, so three decimals show each stored
  // value exactly: 0.001 here is 1 there.
  delay->setDecimals(3);
  wait_remote = new QRadioButton(T(qt::kWaitRemote), this);
  restart = new QCheckBox(T(qt::kRestart), this);
  repeat = new QSpinBox(this);
  repeat->setRange(0, 99999);
  mark_interval = new QSpinBox(this);
  mark_interval->setRange(0, 9999);
  port = new QSpinBox(this);
  port->setRange(0, 9999);
  completed = new QLabel(this);

  auto* rows = new QGridLayout;
  rows->addWidget(new QLabel(T(qt::kStartAt), this), 0, 0);
  rows->addWidget(start_at, 0, 1);
  rows->addWidget(new QLabel(T(qt::kStopAt), this), 0, 2);
  rows->addWidget(stop_at, 0, 3);
  rows->addWidget(new QLabel(T(qt::kMarkEvery), this), 1, 0);
  rows->addWidget(mark_interval, 1, 1);
  rows->addWidget(new QLabel(T(qt::kRows), this), 1, 2);
  rows->addWidget(new QLabel(T(qt::kPort), this), 2, 0);
  rows->addWidget(port, 2, 1);

  auto* between = new QGroupBox(T(qt::kBetweenRuns), this);
  auto* bl = new QGridLayout(between);
  // Adding the two radio buttons to this layout makes the group box their parent; buttons with the
  // same parent exclude each other, so no button group is needed.
  bl->addWidget(use_delay, 0, 0);
  bl->addWidget(delay, 0, 1);
  bl->addWidget(new QLabel(T(qt::kMinutes), this), 0, 2);
  bl->addWidget(wait_remote, 1, 0, 1, 3);

  auto* again = new QHBoxLayout;
  again->addWidget(restart);
  again->addWidget(repeat);
  again->addWidget(new QLabel(T(qt::kTimes), this));
  again->addStretch();

  auto* done = new QHBoxLayout;
  done->addWidget(new QLabel(T(qt::kCompleted), this));
  done->addWidget(completed);
  done->addStretch();

  auto* settings = new QVBoxLayout;
  settings->addWidget(reprocess);
  settings->addWidget(pause);
  settings->addLayout(rows);
  settings->addWidget(between);
  settings->addLayout(again);
  settings->addLayout(done);

  auto* left = new QVBoxLayout;
  left->addWidget(list_, 1);
  left->addLayout(settings);
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(buttons);

  // Filled before the signals are connected, so the first values do not come back as user changes.
  // The port gets no handler at all: CloseWindow() is where it is taken over.
  ReadControls();
  for (QCheckBox* box : {reprocess, pause, restart})
    connect(box, &QCheckBox::toggled, this, [this] { ApplyControls(); });
  // One click toggles both buttons, so ApplyControls() runs twice. Both runs give the same result,
  // because it reads wait_remote alone.
  for (QRadioButton* r : {use_delay, wait_remote})
    connect(r, &QRadioButton::toggled, this, [this] { ApplyControls(); });
  for (QSpinBox* box : {start_at, stop_at, repeat, mark_interval})
    connect(box, &QSpinBox::valueChanged, this, [this] { ApplyControls(); });
  connect(delay, &QDoubleSpinBox::valueChanged, this, [this] { ApplyControls(); });

  // The hook captures this window, so it must not outlive it; the destructor takes it out again.
  station_.queue().hooks.changed = [this] { Refresh(); };
  Refresh();
}

AutosamplerWindow::~AutosamplerWindow() {
  // The queue belongs to the station and goes on after the window closes. Left in place, the hook
  // would call into a destroyed window at the next change.
  station_.queue().hooks.changed = nullptr;
}

// Copies the queue's settings into the controls. reading_ blocks ApplyControls() meanwhile:
// without it, ticking `reprocess` would fire its signal and write the still old values of the
// later controls over settings not yet read.
void AutosamplerWindow::ReadControls() {
  reading_ = true;
  const QueueSettings& s = station_.queue().settings;
  reprocess->setChecked(s.reprocess);
  pause->setChecked(s.pause_for_review);
  start_at->setValue(s.first_row);
  stop_at->setValue(s.last_row);
  // Stored thousandths to the shown unit: 1500 appears as 1.5.
  delay->setValue(s.delay / 1000.0);
  use_delay->setChecked(!s.wait_for_remote_start);
  wait_remote->setChecked(s.wait_for_remote_start);
  restart->setChecked(s.restart);
  repeat->setValue(s.repeat);
  mark_interval->setValue(s.mark_interval);
  // The port comes from the loaded method, not from the queue's settings like the controls above.
  port->setValue(station_.method().overall.autosampler_port);
  reading_ = false;
}

// Writes all the queue settings at once, whichever control changed, then redraws because the row
// bands and the enabled state of some controls depend on them.
void AutosamplerWindow::ApplyControls() {
  if (reading_) return;
  QueueSettings& s = station_.queue().settings;
  s.reprocess = reprocess->isChecked();
  s.pause_for_review = pause->isChecked();
  s.first_row = start_at->value();
  s.last_row = stop_at->value();
  // Adding 0.5 rounds to the nearest whole number; the cast alone would cut off a product that
  // lands just below one. 1.5 becomes 1500.
  s.delay = static_cast<int32_t>(delay->value() * 1000 + 0.5);
  s.wait_for_remote_start = wait_remote->isChecked();
  s.restart = restart->isChecked();
  s.repeat = repeat->value();
  s.mark_interval = mark_interval->value();
  Refresh();
}

// Rebuilds the list from the queue and brings button text, enabled states and title into line with
// it. It may be called at any time, from the window's own actions or from the queue's hook.
void AutosamplerWindow::Refresh() {
  const AutosamplerQueue& q = station_.queue();
  // clear() drops the current row, so it is remembered here and restored further down.
  const int selected = list_->currentRow();
  list_->clear();
  const int band = q.settings.mark_interval;
  for (int row = 1; row <= static_cast<int>(q.entries.size()); ++row) {
    auto* item = new QListWidgetItem(Q(QueueListLine(station_, row)), list_);
    // With an interval of 3, rows 1 to 3 get colour 0, rows 4 to 6 colour 1, rows 7 to 9 colour 0
    // again. An interval of 0 means no bands and must not reach the division.
    const int b = band > 0 ? ((row - 1) / band) % 2 : 0;
    item->setBackground(kBandColors[b]);
  }
  // The extra line after the last entry can be selected but is no entry: SelectedRow() gives -1
  // for it, which makes Add() append at the end. It also keeps the list from being empty.
  new QListWidgetItem(T(qt::kEndMarker), list_);
  // While a run is on, the selection follows the running row. Otherwise it stays where it was, or
  // goes to the top when that line no longer exists.
  if (q.state() == kQueueRunning)
    list_->setCurrentRow(q.current_row() - 1);
  else
    list_->setCurrentRow(selected >= 0 && selected < list_->count() ? selected : 0);
  // Paused is tested before running, in the same order as in StartStop(), so that the text names
  // what a click will do.
  start_->setText(T(q.paused() ? qt::kContinue : q.running() ? qt::kStop : qt::kStart));
  pause->setEnabled(reprocess->isChecked());
  delay->setEnabled(use_delay->isChecked());
  repeat->setEnabled(restart->isChecked());
  completed->setText(QString::number(q.passes_done()));
  QString title = T(qt::kWindowTitle);
  if (!queue_path_.empty()) title += " - " + Q(FileNamePart(queue_path_));
  setWindowTitle(title);
  // Picks up a first row that the queue changed by itself. This cannot recurse: ReadControls()
  // sets reading_, so the signals it causes return from ApplyControls() before they reach
  // Refresh().
  if (q.state() != kQueueRunning && start_at->value() != q.settings.first_row) ReadControls();
}

// Counts from 0, unlike the row numbers the user sees; -1 stands for no selection or the end
// marker.
int AutosamplerWindow::SelectedRow() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(station_.queue().entries.size()) ? row : -1;
}

void AutosamplerWindow::StartStop() {
  AutosamplerQueue& q = station_.queue();
  if (q.paused()) {
    q.Continue();
  } else if (q.running()) {
    q.StopQueue();
  } else {
    // The queue starts from its settings, so the controls are written there first.
    ApplyControls();
    q.Begin();
    ReadControls();  // the delay Start may have set
  }
  Refresh();
}

// With the data folder /data, "/data/run1" is shortened to "run1", while "/other/run1" keeps its
// full path. The comparison is by text, so another spelling of the same folder is not shortened.
std::string AutosamplerWindow::DataName(const std::string& chosen) const {
  // Names in the data folder are kept short, as the control file has them;
  // without a data folder a short name means the current folder, so a file
  // elsewhere keeps its own.
  std::string dir = station_.method().overall.data_file_path.str();
  if (dir.empty()) {
    // The error_code form reports failure without throwing; `dir` then stays empty.
    std::error_code error;
    dir = std::filesystem::current_path(error).string();
  }
  const std::string name = FileNamePart(chosen);
  if (FolderPart(chosen).empty() || JoinPath(dir, name) == chosen) return name;
  return chosen;
}

// Tells whether a queue file can hold the name, and warns the user if not. `row` is the number
// shown in the warning and counts from 1.
bool AutosamplerWindow::Keepable(int row, const std::string& name) const {
  if (QueueNameKeepable(name)) return true;
  station_.host().Warn(Message(qt::kUnwritableName, {int64_t{row}, std::string_view(name)}));
  return false;
}

// The dialog edits the channels of the method now loaded in the station, not the queue row.
// Callers therefore load the row's control file first, and on true save it and copy the data file
// name back into the row.
bool AutosamplerWindow::EditEntry() {
  if (AutosamplerSeams().edit_entry) return AutosamplerSeams().edit_entry(this, station_);
  QueueEntryDialog dialog(station_, this);
  return ExecDialog(&dialog, "AutoEdit") == QDialog::Accepted;
}

// Saving a control file changes every row that uses it, so the user is asked first when other rows
// do. `self` is the edited row counted from 0, left out of the search; -1 is for a row not yet in
// the queue. If the second and fifth entries share the file, the question lists "2, 5". With no
// other user the answer is yes without asking.
bool AutosamplerWindow::ConfirmSharedControlFile(const std::string& con, int self) const {
  const AutosamplerQueue& q = station_.queue();
  std::string rows;
  for (size_t i = 0; i < q.entries.size(); ++i) {
    const std::string other = q.entries[i].control_file.str();
    if (static_cast<int>(i) == self || other.empty() || !SameFile(other, con)) continue;
    if (!rows.empty()) rows += ", ";
    rows += std::to_string(i + 1);
  }
  if (rows.empty()) return true;
  Question question;
  question.text = Message(qt::kSharedControlFile,
                          {std::string_view(FileNamePart(con)), std::string_view(rows)});
  question.title = LookupString(qt::kWindowTitle);
  question.buttons = Buttons::YesNo;
  // The default is No, so that a hasty Enter does not change the other rows' method.
  question.default_answer = Answer::No;
  return station_.host().Ask(question) == Answer::Yes;
}

void AutosamplerWindow::Add() {
  AutosamplerQueue& q = station_.queue();
  // Loading the row's method would reach the channels of the running row.
  if (q.running()) return;
  AutosamplerFileSeams& seams = AutosamplerSeams();
  // The new row goes below the selected one: with index 2 selected it is inserted at index 3. On
  // the end marker it goes to the end.
  const int at = SelectedRow() >= 0 ? SelectedRow() + 1 : static_cast<int>(q.entries.size());
  const std::string con = seams.control_file
                              ? seams.control_file(this, "")
                              : AskFile(this, qt::kSelectControl, qt::kControlFilter, "", false);
  // The name is checked before the method is loaded, so a refused or cancelled choice leaves the
  // station's current method as it was.
  if (con.empty() || !Keepable(at + 1, con) || !station_.LoadMethod(con, true)) return;
  Channel& first = station_.channels()[0];
  const std::string proposed =
      JoinPath(station_.method().overall.data_file_path.str(), first.data_file.str());
  const std::string data = seams.data_file
                               ? seams.data_file(this, proposed)
                               : AskFile(this, qt::kEnterData, qt::kDataFilter, proposed, true);
  if (data.empty() || !Keepable(at + 1, DataName(data))) return;
  // Set before the dialog opens, so that its data file line shows the name just chosen.
  first.data_file = DataName(data);
  if (!EditEntry() || !ConfirmSharedControlFile(con, -1)) return;
  SaveControlFile(station_.method_context(), con);
  QueueEntry entry;
  entry.control_file = con;
  // Read back from the channel, as the user may have changed the name in the dialog.
  entry.data_file = first.data_file.str();
  q.InsertRows(at, {entry});
  Refresh();
  // Refresh() restores the old selection, so the new row has to be selected afterwards.
  list_->setCurrentRow(at);
}

// Adds one row for each chosen data file, all with the same control file. That file is neither
// loaded nor changed here, so there is no entry dialog and no question about sharing it.
void AutosamplerWindow::AddMultiple() {
  AutosamplerFileSeams& seams = AutosamplerSeams();
  const std::string dir = station_.method().overall.data_file_path.str();
  AutosamplerQueue& q = station_.queue();
  const int at = SelectedRow() >= 0 ? SelectedRow() + 1 : static_cast<int>(q.entries.size());
  const std::string con = seams.control_file
                              ? seams.control_file(this, "")
                              : AskFile(this, qt::kSelectControl, qt::kControlFilter, "", false);
  if (con.empty() || !Keepable(at + 1, con)) return;
  std::vector<std::string> files;
  if (seams.data_files) {
    files = seams.data_files(this, dir);
  } else {
    for (const QString& f :
         QFileDialog::getOpenFileNames(this, T(qt::kEnterData), Q(dir), T(qt::kDataFilter), nullptr,
                                       QFileDialog::DontUseNativeDialog))
      files.push_back(S(f));
  }
  std::vector<QueueEntry> rows;
  for (const std::string& f : files) {
    QueueEntry entry;
    entry.control_file = con;
    const std::string name = DataName(f);
    // A refused name is skipped without using up a row number. With `at` 2 and the second of three
    // files refused, the first becomes row 3 and the third row 4.
    if (!Keepable(at + 1 + static_cast<int>(rows.size()), name)) continue;
    entry.data_file = name;
    rows.push_back(entry);
  }
  // Inserted in one go, so the rows keep the order in which the files were given. A cancelled file
  // dialog leaves the list empty and adds nothing.
  q.InsertRows(at, rows);
  Refresh();
}

void AutosamplerWindow::Edit() {
  AutosamplerQueue& q = station_.queue();
  const int row = SelectedRow();
  if (q.running() || row < 0) return;
  QueueEntry& entry = q.entries[static_cast<size_t>(row)];
  // Such a row, shown as "*" in the list, has no method that could be loaded and edited.
  if (entry.control_file.empty()) {
    station_.host().Warn(LookupString(qt::kNoControlFile));
    return;
  }
  const std::string con = entry.control_file.str();
  if (!station_.LoadMethod(con, true)) return;
  // Passing the row itself keeps it from being counted among the others that share the file.
  if (!EditEntry() || !ConfirmSharedControlFile(con, row)) return;
  SaveControlFile(station_.method_context(), con);
  entry.data_file = station_.channels()[0].data_file.str();
  Refresh();
}

void AutosamplerWindow::Delete() {
  const int row = SelectedRow();
  // SelectedRow() counts from 0, DeleteRow() from 1.
  if (row >= 0 && station_.queue().DeleteRow(row + 1)) Refresh();
}

void AutosamplerWindow::Clear() {
  if (station_.queue().state() != kQueueIdle) return;
  station_.queue().entries.clear();
  Refresh();
}

// `by` is -1 for up and 1 for down. The move is refused at either end, and a row cannot be swapped
// with the end marker, since `to` is checked against the number of entries.
void AutosamplerWindow::Move(int by) {
  AutosamplerQueue& q = station_.queue();
  const int row = SelectedRow();
  const int to = row + by;
  if (q.running() || row < 0 || to < 0 || to >= static_cast<int>(q.entries.size())) return;
  std::swap(q.entries[static_cast<size_t>(row)], q.entries[static_cast<size_t>(to)]);
  Refresh();
  list_->setCurrentRow(to);
}

// Reads rows and settings straight into the station's queue and reports whether the file was
// usable. Used by the Load button and by StartQueueInWindow(), which passes the result on to the
// queue's start.
bool AutosamplerWindow::LoadFile(const std::string& path) {
  AutosamplerQueue& q = station_.queue();
  const bool ok = ReadQueueFile(path, q.entries, q.settings, station_.host()).usable();
  queue_path_ = path;
  q.source_path = path;
  // Must come before Refresh(), which takes the enabled state of the pause, delay and repeat
  // controls from the check boxes and radio button.
  ReadControls();
  Refresh();
  return ok;
}

std::string AutosamplerWindow::QueuePathOrDefault() const {
  return queue_path_.empty() ? std::string(kDefaultQueueFile) : queue_path_;
}

void AutosamplerWindow::Load() {
  // Loading replaces the entries and settings, which a running queue is still working through.
  if (station_.queue().running()) return;
  AutosamplerFileSeams& seams = AutosamplerSeams();
  const std::string proposed = QueuePathOrDefault();
  const std::string path = seams.queue_file
                               ? seams.queue_file(this, false, proposed)
                               : AskFile(this, qt::kLoadQueue, qt::kQueueFilter, proposed, false);
  if (!path.empty()) LoadFile(path);
}

void AutosamplerWindow::Save() {
  ApplyControls();
  AutosamplerFileSeams& seams = AutosamplerSeams();
  const std::string proposed = QueuePathOrDefault();
  const std::string path = seams.queue_file
                               ? seams.queue_file(this, true, proposed)
                               : AskFile(this, qt::kSaveQueue, qt::kQueueFilter, proposed, true);
  if (path.empty()) return;
  const AutosamplerQueue& q = station_.queue();
  // The window takes the new path only after a successful save, so the title does not name a file
  // that was not written.
  if (SaveQueueFile(path, q.entries, q.settings, station_.host())) {
    queue_path_ = path;
    station_.queue().source_path = path;
  }
  Refresh();
}

void AutosamplerWindow::EditAll() {
  if (station_.queue().running()) return;
  QueueGridDialog grid(station_, this);
  ExecDialog(&grid, "AutoRun");
  // Needed whether or not the grid was accepted: it writes to the queue itself without telling
  // this window.
  Refresh();
}

void AutosamplerWindow::Print() {
  PrintJob job;
  job.what = LookupString(qt::kPrinting);
  // The rows are read when the job runs, not copied here, so both this window and the queue must
  // still be there at that time.
  job.print = [this](PrintContext& ctx, view::PrintDevice& device) {
    return PrintQueue(ctx, device, station_.queue(), QueuePathOrDefault());
  };
  job.pdf_path = WithEnding(QueuePathOrDefault(), "PDF");
  RunPrintJob(this, station_, std::move(job));
}

// The port is stored first because the link is opened after it, and close() then leads to
// closeEvent(), which stores the remaining controls. Closing by another way does not take the port
// over.
void AutosamplerWindow::CloseWindow() {
  station_.method().overall.autosampler_port = port->value();
  station_.OpenAutosamplerLink();
  close();
}

void AutosamplerWindow::closeEvent(QCloseEvent* event) {
  ApplyControls();
  QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- Entry dialog

QueueEntryDialog::QueueEntryDialog(Station& station, QWidget* parent)
    : QDialog(parent), station_(station), point_(DialogDecimalPoint()) {
  // Shows one channel of the loaded method at a time. Labels, line edits, the values in
  // ShowChannel() and the grid's field numbers all share one order, so a line added or moved in
  // one of them must be changed in the others too.
  qt::RegisterQueueTexts();
  report_text::RegisterReportTexts();
  setWindowTitle(T(qt::kEntryTitle));
  auto* channels = new QHBoxLayout;
  channels->addWidget(new QLabel(Label(qt::kEntryLabels, 5), this));
  auto* group = new QButtonGroup(this);
  for (int k = 0; k < kChannelCount; ++k) {
    auto* b = new QPushButton(QString::number(k + 1), this);
    b->setCheckable(true);
    b->setFixedWidth(32);
    b->setProperty(kControlIdProperty, 200 + k);
    // The button's id is the channel index from 0, which idClicked hands to ShowChannel(); the
    // caption counts from 1.
    group->addButton(b, k);
    channels->addWidget(b);
  }
  channels->addStretch();
  group->button(0)->setChecked(true);
  connect(group, &QButtonGroup::idClicked, this, [this](int k) { ShowChannel(k); });

  using namespace report_text;
  // Lab name .. carrier, data file, the three files, sample, operator, QC
  // batch, the two weights.
  const std::array<QString, 19> labels = {
      T(kHeaderLabels + 0),       T(kHeaderLabels + 1),       T(kHeaderLabels + 2),
      T(kHeaderLabels + 3),       T(kHeaderLabels + 4),       T(kHeaderLabels + 6),
      T(kHeaderLabels + 7),       T(kHeaderLabels + 8),       T(kHeaderLabels + 9),
      T(kHeaderLabels + 10),      T(kHeaderLabels + 16),      Label(qt::kEntryLabels, 0),
      Label(qt::kEntryLabels, 1), Label(qt::kEntryLabels, 2), T(kHeaderLabels + 17),
      T(kHeaderLabels + 18),      T(kHeaderLabels + 20),      Label(qt::kEntryLabels, 6),
      Label(qt::kEntryLabels, 7)};
  auto* form = new QFormLayout;
  for (size_t i = 0; i < texts.size(); ++i) {
    texts[i] = new QLineEdit(this);
    texts[i]->setMinimumWidth(280);
    texts[i]->setProperty(kControlIdProperty, 300 + int(i));
    form->addRow(labels[i], texts[i]);
  }
  recalib_level = new QSpinBox(this);
  recalib_level->setRange(1, 99);
  form->addRow(Label(qt::kEntryLabels, 3), recalib_level);
  add_to_log = new QCheckBox(Label(qt::kEntryLabels, 4), this);
  form->addRow(QString(), add_to_log);
  auto* box = OkCancelBox(this);
  auto* top = new QVBoxLayout(this);
  top->addLayout(channels);
  top->addLayout(form);
  top->addWidget(box);
  // setChecked() above does not emit idClicked, so the first channel has to be shown explicitly.
  ShowChannel(0);
}

// Stores the lines of the channel being left before they are overwritten; otherwise switching
// channels would lose what was typed there.
void QueueEntryDialog::ShowChannel(int channel) {
  if (channel != channel_) Take();
  channel_ = channel;
  const Channel& c = station_.channels()[channel];
  const std::array<std::string, 19> values = {c.lab_name.str(),
                                              c.client.str(),
                                              c.client_id.str(),
                                              c.collection_date.str(),
                                              c.holding_time.str(),
                                              c.method.str(),
                                              c.lab_id.str(),
                                              c.instrument.str(),
                                              c.column.str(),
                                              c.carrier.str(),
                                              c.data_file.str(),
                                              c.component_file.str(),
                                              c.event_file.str(),
                                              c.temp_file.str(),
                                              c.sample_name.str(),
                                              c.operator_name.str(),
                                              c.qc_batch.str(),
                                              FieldText(c.standard_weight, 4, point_),
                                              FieldText(c.sample_weight, 4, point_)};
  for (size_t i = 0; i < texts.size(); ++i) texts[i]->setText(Q(values[i]));
  // While users log in, the operator is the logged-in user.
  texts[kGridOperatorField]->setReadOnly(station_.method_context().user_logged_in);
  // The level is stored from 0 and shown from 1, so a stored 0 appears as 1; Take() subtracts the
  // 1 again.
  recalib_level->setValue(c.postrun_recalib_level + 1);
  add_to_log->setChecked(c.postrun_add_results_log != 0);
}

// Writes the visible lines into the station's loaded channel, in memory. The control file changes
// only when the caller saves it after the dialog was accepted.
void QueueEntryDialog::Take() {
  Channel& c = station_.channels()[channel_];
  // The lines are the grid's fields 0 to 18, whose setters take the texts
  // the control file holds.
  const bool logins = station_.method_context().user_logged_in;
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    // The line is read-only while users log in, and skipping it leaves the channel's operator
    // untouched.
    if (logins && i == kGridOperatorField) continue;
    // The weights are typed with the user's separator; one that does not
    // read keeps the stored weight.
    std::string text = S(texts[static_cast<size_t>(i)]->text());
    if (IsGridRealField(i)) text = FileNumberText(text, point_);
    SetGridField(c, i, text);
  }
  c.postrun_recalib_level = recalib_level->value() - 1;
  c.postrun_add_results_log = add_to_log->isChecked() ? 1 : 0;
}

void QueueEntryDialog::accept() {
  // Only the channel on screen still needs storing; the others were stored when the user switched
  // away from them.
  Take();
  QDialog::accept();
}

// ---------------------------------------------------------------- Grid editor

namespace {

// "Fill autosampler": the column, the start value and the increment.
bool AskFillValues(QWidget* parent, const QStringList& columns, int& column, QString& start,
                   double& increment) {
  // `column`, `start` and `increment` carry the proposed values in and the chosen ones out; after
  // Cancel they are unchanged.
  QDialog d(parent);
  d.setWindowTitle(T(qt::kFillTitle));
  auto* which = new QComboBox(&d);
  which->addItems(columns);
  which->setCurrentIndex(column);
  auto* first = new QLineEdit(start, &d);
  auto* step = new QDoubleSpinBox(&d);
  // Negative steps are allowed, so a column can count down.
  step->setRange(-1e9, 1e9);
  step->setDecimals(4);
  step->setValue(increment);
  auto* form = new QFormLayout(&d);
  form->addRow(Label(qt::kFillLabels, 0), which);
  form->addRow(Label(qt::kFillLabels, 1), first);
  form->addRow(Label(qt::kFillLabels, 2), step);
  auto* box = OkCancelBox(&d);
  form->addRow(box);
  if (ExecDialog(&d, "AutoFill") != QDialog::Accepted) return false;
  column = which->currentIndex();
  start = first->text();
  increment = step->value();
  return true;
}

}  // namespace

QueueGridDialog::QueueGridDialog(Station& station, QWidget* parent)
    : QDialog(parent),
      station_(station),
      entries_(station.queue().entries),
      point_(DialogDecimalPoint()) {
  // entries_ is a copy of the queue's rows, so added copies stay out of the queue until accept()
  // hands them over.
  qt::RegisterQueueTexts();
  setWindowTitle(T(qt::kGridTitle));
  table_ = new QTableView(this);
  model_ = new QStandardItemModel(this);
  table_->setModel(model_);
  table_->setMinimumSize(640, 300);
  const std::vector<std::string> names = qt::Labels(qt::kGridButtons);
  auto* buttons = new QHBoxLayout;
  const std::array<std::function<void()>, 3> actions = {
      [this] { AskFill(); }, [this] { AskCopies(); }, [this] { AskFormat(); }};
  for (size_t i = 0; i < actions.size(); ++i) {
    QPushButton* b = Button(this, i < names.size() ? Q(names[i]) : QString(), 10 + int(i));
    connect(b, &QPushButton::clicked, this, actions[i]);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* box = OkCancelBox(this);
  buttons->addWidget(box);
  auto* top = new QVBoxLayout(this);
  top->addWidget(table_, 1);
  top->addLayout(buttons);

  SettingsFile& settings = station_.settings();
  fields_ = ParseGridFields(settings.Read(settings::kAutosamplerFields));
  if (fields_.empty()) fields_ = {14, 10};  // sample and data file: what every row differs in
  for (int k = 0; k < kChannelCount; ++k)
    shown_[static_cast<size_t>(k)] = settings.Read(settings::kAutosamplerChannel[k]) != 0;
  Build();
}

// Rebuilds the whole table from fields_ and shown_, with the cell texts read from each row's
// control file. Table rows match entries_ and table columns match columns_, index for index;
// Cells(), AddCopies() and accept() rely on that.
void QueueGridDialog::Build() {
  columns_ = GridColumns(fields_, shown_);
  // clear() also removes the headers, so they are set again below.
  model_->clear();
  model_->setColumnCount(static_cast<int>(columns_.size()));
  for (size_t c = 0; c < columns_.size(); ++c)
    model_->setHorizontalHeaderItem(
        int(c), new QStandardItem(QString("%1 %2")
                                      .arg(columns_[c].channel + 1)
                                      .arg(Q(std::string(kGridFieldNames[columns_[c].field])))));
  for (size_t r = 0; r < entries_.size(); ++r) {
    const QueueEntry& e = entries_[r];
    QList<QStandardItem*> items;
    // A row without a control file keeps these empty cells, which are made read-only below because
    // there is no file to save them to.
    std::vector<std::string> cells(columns_.size());
    if (!e.control_file.empty()) {
      station_.host().ShowProgress(
          Message(qt::kLoadingControlFile, {std::string_view(e.control_file.str())}));
      cells = ReadGridCells(e.control_file.str(), columns_);
    }
    for (size_t c = 0; c < cells.size(); ++c) {
      // The weights as the user writes numbers; the file keeps a ".".
      const std::string& cell = cells[c];
      const bool real = IsGridRealField(columns_[c].field);
      auto* item = new QStandardItem(Q(real ? WithDecimalPoint(cell, point_) : cell));
      item->setEditable(!e.control_file.empty());
      items.append(item);
    }
    model_->appendRow(items);
    model_->setVerticalHeaderItem(int(r), new QStandardItem(QString::number(r + 1)));
  }
  // Takes away the last loading message once all rows are read.
  station_.host().ShowProgress("");
  table_->resizeColumnsToContents();
  for (int c = 0; c < model_->columnCount(); ++c)
    table_->setColumnWidth(c, std::max(table_->columnWidth(c), 90));
}

// Undoes the conversion made in Build(): weights go back to "." as separator, other texts are
// passed on as they stand. A position without an item gives an empty text, so each row keeps its
// full number of columns.
std::vector<std::vector<std::string>> QueueGridDialog::Cells() const {
  std::vector<std::vector<std::string>> out;
  for (int r = 0; r < model_->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < model_->columnCount(); ++c) {
      const QStandardItem* item = model_->item(r, c);
      std::string text = item != nullptr ? S(item->text()) : std::string();
      if (IsGridRealField(columns_[static_cast<size_t>(c)].field))
        text = FileNumberText(text, point_);
      row.push_back(std::move(text));
    }
    out.push_back(std::move(row));
  }
  return out;
}

// Fills one column from the current row down to the last, or from the top when no cell is current.
// A start of "1" with increment 0.5 gives 1, 1.5, 2. A start of "S008" with increment 1 gives
// S008, S009, S010. Text without digits at its end is repeated unchanged, and an empty start
// clears the cells.
void QueueGridDialog::Fill(int column, const QString& start, double increment) {
  if (column < 0 || column >= model_->columnCount()) return;
  // A number as the user writes it (with the separator, or a "."), all of it.
  bool number = false;
  const double first = Q(FileNumberText(S(start), point_)).toDouble(&number);
  // A text start keeps its text and counts a number after it.
  int digits = 0;
  // Counts the digits at the end of a text start: for "S008" it is 3, which leaves the stem "S"
  // and the base 8. A plain number skips the loop.
  while (!number && digits < start.size() && start.at(start.size() - 1 - digits).isDigit())
    ++digits;
  const QString stem = start.left(start.size() - digits);
  const double base = digits > 0 ? start.right(digits).toDouble() : 0;
  const int first_row = std::max(table_->currentIndex().row(), 0);
  // `n` also advances over rows that cannot be edited, so a skipped row uses up its number and the
  // value depends on the distance from the first row alone.
  for (int r = first_row, n = 0; r < model_->rowCount(); ++r, ++n) {
    QStandardItem* item = model_->item(r, column);
    if (item == nullptr || !item->isEditable()) continue;
    if (number) {
      // Twelve significant digits hide binary rounding, so three steps of 0.1 from 0 read 0.3.
      item->setText(
          Q(WithDecimalPoint(S(QString::number(first + n * increment, 'g', 12)), point_)));
    } else if (digits > 0) {
      // Padded with zeros to the original width but not cut to it: "S99" goes on to S100.
      // Fractions are dropped, so "S1" with increment 0.5 gives S1, S1, S2.
      item->setText(
          stem +
          QString::number(static_cast<qint64>(base + n * increment)).rightJustified(digits, '0'));
    } else {
      item->setText(start);
    }
  }
}

// `row` counts from 0. Entry and table row are appended together, since accept() later pairs them
// by position.
void QueueGridDialog::AddCopies(int row, int copies) {
  if (row < 0 || row >= model_->rowCount()) return;
  for (int i = 0; i < copies; ++i) {
    // Appending a vector's own element is allowed even when the vector has to reallocate.
    entries_.push_back(entries_[static_cast<size_t>(row)]);
    QList<QStandardItem*> items;
    // The model owns its items and an item can sit in one place only, so each cell is cloned, with
    // its text and its read-only state.
    for (int c = 0; c < model_->columnCount(); ++c) items.append(model_->item(row, c)->clone());
    model_->appendRow(items);
    model_->setVerticalHeaderItem(model_->rowCount() - 1,
                                  new QStandardItem(QString::number(model_->rowCount())));
  }
}

// Stores the choice in the settings, where the constructor finds it the next time, and builds the
// table anew, because different columns need other values from the control files.
void QueueGridDialog::SetFormat(const std::vector<int>& fields,
                                const std::array<bool, kChannelCount>& shown) {
  fields_ = fields;
  shown_ = shown;
  SettingsFile& settings = station_.settings();
  settings.Write(settings::kAutosamplerFields, FormatGridFields(fields_));
  for (int k = 0; k < kChannelCount; ++k)
    settings.Write(settings::kAutosamplerChannel[k], shown_[k] ? "1" : "0");
  Build();
}

void QueueGridDialog::AskFill() {
  QStringList heads;
  for (int c = 0; c < model_->columnCount(); ++c) heads << model_->horizontalHeaderItem(c)->text();
  // Proposes the column of the current cell, or the first one when no cell is current, as the
  // index is then -1.
  int column = std::max(table_->currentIndex().column(), 0);
  QString start = "1";
  double increment = 1;
  if (AskFillValues(this, heads, column, start, increment)) Fill(column, start, increment);
}

void QueueGridDialog::AskCopies() {
  QDialog d(this);
  d.setWindowTitle(T(qt::kCopiesTitle));
  auto* row = new QSpinBox(&d);
  // An empty table would otherwise give a range ending below its start. The 1 offered then becomes
  // row 0, which AddCopies() refuses.
  row->setRange(1, std::max(model_->rowCount(), 1));
  row->setValue(std::max(table_->currentIndex().row(), 0) + 1);
  auto* copies = new QSpinBox(&d);
  copies->setRange(1, 999);
  auto* form = new QFormLayout(&d);
  form->addRow(Label(qt::kCopiesLabels, 0), row);
  form->addRow(Label(qt::kCopiesLabels, 1), copies);
  auto* box = OkCancelBox(&d);
  form->addRow(box);
  if (ExecDialog(&d, "AutoCopies") == QDialog::Accepted)
    AddCopies(row->value() - 1, copies->value());
}

void QueueGridDialog::AskFormat() {
  QDialog d(this);
  d.setWindowTitle(T(qt::kFormatTitle));
  auto* list = new QListWidget(&d);
  // The list position is the field number, which the loop after the dialog depends on, so the list
  // must stay unsorted and complete.
  for (int f = 0; f < kGridFieldCount; ++f) {
    auto* item = new QListWidgetItem(Q(std::string(kGridFieldNames[f])), list);
    const bool on = std::find(fields_.begin(), fields_.end(), f) != fields_.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  list->setMinimumHeight(300);
  auto* channels = new QHBoxLayout;
  std::array<QCheckBox*, kChannelCount> boxes{};
  for (int k = 0; k < kChannelCount; ++k) {
    boxes[k] = new QCheckBox(QString::number(k + 1), &d);
    boxes[k]->setChecked(shown_[k]);
    channels->addWidget(boxes[k]);
  }
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QLabel(Label(qt::kFormatLabels, 0), &d));
  layout->addWidget(list);
  layout->addWidget(new QLabel(Label(qt::kFormatLabels, 1), &d));
  layout->addLayout(channels);
  auto* box = OkCancelBox(&d);
  layout->addWidget(box);
  if (ExecDialog(&d, "AutoFormat") != QDialog::Accepted) return;
  // Collected in ascending field number, whatever order was set before: the default 14, 10 comes
  // back as 10, 14 after OK.
  std::vector<int> fields;
  for (int f = 0; f < kGridFieldCount; ++f)
    if (list->item(f)->checkState() == Qt::Checked) fields.push_back(f);
  std::array<bool, kChannelCount> shown{};
  for (int k = 0; k < kChannelCount; ++k) shown[k] = boxes[k]->isChecked();
  SetFormat(fields, shown);
}

// Either answer closes the dialog. On No, the edited cells and the added copies are dropped along
// with the dialog's own rows.
void QueueGridDialog::accept() {
  Host& host = station_.host();
  // Unattended, the host answers yes.
  const Answer answer =
      host.Ask(Question{LookupString(qt::kSaveControlFiles), {}, Buttons::YesNo, Answer::Yes});
  if (answer == Answer::Yes) {
    AutosamplerQueue& q = station_.queue();
    // The queue gets the new rows before the cells are saved, because SaveGridRows() receives the
    // queue and the cells together and added copies must have their entries there.
    q.entries = entries_;
    SaveGridRows(station_.method_context(), q, columns_, Cells());
  }
  QDialog::accept();
}

}  // namespace corv::ui
