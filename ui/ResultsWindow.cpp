/*
 * Shows one channel's quantitated peaks as a table and carries out the buttons that filter,
 * recalibrate, format, copy or log them. A changed weight or filter takes one path: the old rows
 * are dropped with ForgetRows, the value is stored in the station, Quantitate rebuilds the peak
 * results, and Fill makes rows, keys and table lines from them. The rows point into the channel's
 * peak list and component table, so Calibrate and Copy ask RowsCurrent before they use them.
 * Buttons and menu items meet in RunButton by number. shown_channel_ says which channel is worked
 * on, and the hooks in ResultsHooks pass results on to DDE.
 */
#include "ui/ResultsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <limits>

#include "core/Messages.h"
#include "integration/PeakResults.h"
#include "method/ReportSettings.h"
#include "postrun/ResultsTable.h"
#include "quant/CalibrationRecalibrate.h"
#include "station/Station.h"
#include "ui/CalibrationDialog.h"
#include "ui/DialogRegistry.h"
#include "ui/FormatDialog.h"
#include "ui/QtHost.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordDialogs.h"
#include "ui/UiTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using namespace parts;

namespace {

namespace rtext {
constexpr int kTitle = 20000;           // "Results"
constexpr int kChannel = 20001;         // "C&hannel:"
constexpr int kRecognized = 20002;      // "&Recognized peaks only"
constexpr int kUndetected = 20003;      // "U&ndetected components"
constexpr int kAlso = 20004;            // "also"
constexpr int kStandardWeight = 20005;  // "S&tandard weight:"
constexpr int kSampleWeight = 20006;    // "Sa&mple weight:"
constexpr int kUpdate = 20007;          // "&Update"
constexpr int kSave = 20008;            // "&Save..."
constexpr int kIntegration = 20009;     // "&Integration..."
constexpr int kCalibrate = 20010;       // "&Calibrate..."
constexpr int kCalibrateAll = 20011;    // "Calibrate &all..."
constexpr int kFormat = 20012;          // "&Format..."
constexpr int kCopy = 20013;            // "Cop&y"
constexpr int kCopyLog = 20014;         // "Copy results &log"
constexpr int kClearLog = 20015;        // "Cl&ear results log"
constexpr int kShowLog = 20016;         // "Sho&w results log..."
constexpr int kAddToLog = 20017;        // "A&dd to results log"
constexpr int kClose = 20018;           // "Close"
constexpr int kNotDetected = 20019;     // "This component was not detected"
constexpr int kNoComponent = 20020;     // "This peak has no recognized component"
}  // namespace rtext

// The constructor runs this before BuildControls, which asks for the labels by number. An
// ampersand marks the access key; the Chinese labels keep the English letter in brackets, so a new
// text needs a letter not yet used in the window.
void RegisterResultsTexts() {
  RegisterResultsCommandTexts();
  RegisterTexts({
      {rtext::kTitle, "Results", "结果"},
      {rtext::kChannel, "C&hannel:", "通道(&H):"},
      {rtext::kRecognized, "&Recognized peaks only", "仅已识别峰(&R)"},
      {rtext::kUndetected, "U&ndetected components", "未检出组分(&N)"},
      {rtext::kAlso, "also", "也显示"},
      {rtext::kStandardWeight, "S&tandard weight:", "标样重量(&T):"},
      {rtext::kSampleWeight, "Sa&mple weight:", "样品重量(&M):"},
      {rtext::kUpdate, "&Update", "更新(&U)"},
      {rtext::kSave, "&Save...", "保存(&S)..."},
      {rtext::kIntegration, "&Integration...", "积分(&I)..."},
      {rtext::kCalibrate, "&Calibrate...", "校准(&C)..."},
      {rtext::kCalibrateAll, "Calibrate &all...", "全部校准(&A)..."},
      {rtext::kFormat, "&Format...", "格式(&F)..."},
      {rtext::kCopy, "Cop&y", "复制(&Y)"},
      {rtext::kCopyLog, "Copy results &log", "复制结果日志(&L)"},
      {rtext::kClearLog, "Cl&ear results log", "清除结果日志(&E)"},
      {rtext::kShowLog, "Sho&w results log...", "显示结果日志(&W)..."},
      {rtext::kAddToLog, "A&dd to results log", "添加到结果日志(&D)"},
      {rtext::kClose, "Close", "关闭"},
      {rtext::kNotDetected, "This component was not detected", "该组分未检出"},
      {rtext::kNoComponent, "This peak has no recognized component", "该峰没有已识别的组分"},
  });
}

// The buttons in their rows, with their texts.
constexpr std::pair<int, int> kButtons[] = {
    {results_id::kUpdate, rtext::kUpdate},
    {results_id::kSave, rtext::kSave},
    {results_id::kIntegration, rtext::kIntegration},
    {results_id::kCalibrate, rtext::kCalibrate},
    {results_id::kCalibrateAll, rtext::kCalibrateAll},
    {results_id::kFormat, rtext::kFormat},
    {results_id::kCopy, rtext::kCopy},
    {results_id::kCopyLog, rtext::kCopyLog},
    {results_id::kClearLog, rtext::kClearLog},
    {results_id::kShowLog, rtext::kShowLog},
    {results_id::kAddToLog, rtext::kAddToLog},
    {results_id::kClose, rtext::kClose},
};
// Twelve buttons give two rows. The seventh, Copy, has index 6 and so starts the second row (6 / 6
// = 1, 6 % 6 = 0).
constexpr int kButtonsPerRow = 6;

// The table keeps its height whatever the window's size.
constexpr int kTableHeight = 260;
// Pixels added to each column's width, on top of its width in characters.
constexpr int kCellPadding = 8;
// A weight is read from at most this many characters.
constexpr int kWeightChars = 29;
constexpr int kWeightDecimals = 3;
const QString kDdeMarker = "/DDE";

// [DDE] spare lines after the copied table and log.
int SpareLines(Station& station, const char* key, int fallback) {
  return station.settings().ReadInt("DDE", key, fallback);
}

// Returns the chosen path, or an empty string when the dialog is cancelled. With `debug` set, one
// message box before the dialog shows what was asked for and one after it shows 1 or 0 and the
// path.
std::string AskResultsFileWithQt(QWidget* parent, const ResultsFileRequest& r, bool debug) {
  QFileDialog dialog(parent, Q(r.title), Q(r.dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The command asks its own overwrite question about the file it writes.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(Q(r.filter) + " (*.res *.RES)");
  // A name typed without an extension gets this one: "run1" comes back as "run1.RES".
  dialog.setDefaultSuffix("RES");
  if (!r.proposed.empty()) dialog.selectFile(Q(r.proposed));
  const auto box = [parent](const std::string& text) {
    QMessageBox::information(parent, T(text::kDebugTitle), Q(text));
  };
  if (debug) box(Message(text::kDebugDialogStart, {r.proposed, r.title, r.dir, "RES", r.filter}));
  // The list is tested as well because first() below must not be called on an empty list.
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const std::string chosen = confirmed ? S(dialog.selectedFiles().first()) : std::string();
  if (debug) box(Message(text::kDebugDialogEnd, {int64_t{confirmed ? 1 : 0}, chosen}));
  return chosen;
}

// The component row of the channel's table that `row` names.
ComponentEntry* TableRow(Channel& c, const ComponentEntry* row) {
  // Only addresses are compared and `row` is never read, so null, or a pointer to an entry that is
  // no longer in the table, can be passed and gives null.
  for (ComponentEntry& entry : c.components)
    if (&entry == row) return &entry;
  return nullptr;
}

// "name(internal standard)" for a component computed against one.
std::string LevelDialogName(const Channel& c, const ComponentEntry& component) {
  // With istd_peak 3, and component number 3 named "Propanol", "Ethanol" becomes
  // "Ethanol(Propanol)". If no component has number 3 it becomes "Ethanol(?)", and with istd_peak
  // 0 or less the name stays bare.
  std::string name = component.name.str();
  if (component.istd_peak <= 0) return name;
  std::string istd = "?";
  for (const ComponentEntry& r : c.components)
    if (r.number == component.istd_peak) {
      istd = r.name.str();
      break;
    }
  return name + "(" + istd + ")";
}

}  // namespace

// One set of hooks for the whole program, made on first use. Members may be unset, so each caller
// here tests a hook before calling it.
ResultsWindowHooks& ResultsHooks() {
  static ResultsWindowHooks hooks;
  return hooks;
}

// Repeated calls do no harm, because the text's end is checked first: "&Update" becomes
// "&Update/DDE", stays so on a second call, and loses its last 4 of 11 characters when no loop
// runs.
QString DdeMarked(const QString& text, bool any_advise) {
  const bool marked = text.endsWith(kDdeMarker);
  if (any_advise && !marked) return text + kDdeMarker;
  if (!any_advise && marked) return text.left(text.size() - kDdeMarker.size());
  return text;
}

// opening_ is true from its initializer until the last line here, so the signals that the controls
// send while they are being set change nothing in the method.
ResultsWindow::ResultsWindow(Station& station, QWidget* main_window)
    : QDialog(main_window), station_(station) {
  RegisterResultsTexts();
  setWindowTitle(T(rtext::kTitle));
  setModal(false);
  // Closing only hides the window. The object lives on until its holder or its parent deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildControls();
  // Opening: quantitate and fill before the controls speak.
  shown_channel_ = std::clamp(station_.method().overall.print_channel, 0, kChannelCount - 1);
  // Must come before Fill, which takes its rows from the peak results built here.
  Quantitate();
  Fill(shown_channel_);
  // This can raise currentIndexChanged; ChannelChosen ignores it while opening_ is set.
  channels_->setCurrentIndex(shown_channel_);
  ShowChannelSettings();
  ShowWeights();
  // An unset hook counts as no advise loop.
  UpdateDdeMarker(ResultsHooks().any_advise && ResultsHooks().any_advise());
  opening_ = false;
}

ResultsWindow::~ResultsWindow() = default;

// Makes the controls and connects them, but puts no channel data in them; the constructor does
// that afterwards.
void ResultsWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  // The table runs across the window less 5 pixels each side.
  layout->setContentsMargins(5, 8, 5, 8);
  auto* top = new QHBoxLayout;
  channels_ = new QComboBox(this);
  channels_->setProperty(kControlIdProperty, results_id::kChannelList);
  // The list shows numbers from 1 while its indexes, like shown_channel_, start at 0: the entry
  // "3" is channel index 2.
  for (int k = 1; k <= kChannelCount; ++k) channels_->addItem(QString::number(k));
  auto* channel_label = new QLabel(T(rtext::kChannel), this);
  channel_label->setBuddy(channels_);
  recognized_ = new QCheckBox(T(rtext::kRecognized), this);
  recognized_->setProperty(kControlIdProperty, results_id::kRecognized);
  undetected_ = new QCheckBox(T(rtext::kUndetected), this);
  undetected_->setProperty(kControlIdProperty, results_id::kUndetected);
  standard_weight_ = Field(this, "standardWeight", results_id::kStandardWeight);
  sample_weight_ = Field(this, "sampleWeight", results_id::kSampleWeight);
  auto* standard_label = new QLabel(T(rtext::kStandardWeight), this);
  standard_label->setBuddy(standard_weight_);
  auto* sample_label = new QLabel(T(rtext::kSampleWeight), this);
  sample_label->setBuddy(sample_weight_);
  for (QLineEdit* weight : {standard_weight_, sample_weight_}) {
    // Wide enough for six digits, the point and the three decimals that ShowWeights writes, plus
    // 12 pixels for the frame.
    weight->setFixedWidth(weight->fontMetrics().horizontalAdvance("000000.000") + 12);
    // The window watches both boxes for loss of focus, and that is when a weight is read; typing
    // alone recalculates nothing.
    weight->installEventFilter(this);
  }
  top->addWidget(channel_label);
  top->addWidget(channels_);
  top->addSpacing(10);
  top->addWidget(recognized_);
  top->addWidget(undetected_);
  top->addWidget(new QLabel(T(rtext::kAlso), this));
  top->addStretch();
  top->addWidget(standard_label);
  top->addWidget(standard_weight_);
  top->addWidget(sample_label);
  top->addWidget(sample_weight_);
  layout->addLayout(top);

  table_ = new QTreeWidget(this);
  table_->setObjectName("results");
  table_->setRootIsDecorated(false);
  table_->setUniformRowHeights(true);
  table_->setAlternatingRowColors(true);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setFixedHeight(kTableHeight);
  // Otherwise the last column would grow to fill the table and lose the width that Fill gives it.
  table_->header()->setStretchLastSection(false);
  table_->header()->setSectionsMovable(false);
  layout->addWidget(table_);

  auto* grid = new QGridLayout;
  int i = 0;
  for (const auto& [id, label] : kButtons) {
    QPushButton* b = Button(this, label, id);
    // Kept by number so that button() can find it, as UpdateDdeMarker does for the Update button.
    buttons_[id] = b;
    // The keys held down are read at the moment of the click, which is how Shift reaches Save. The
    // menu items below pass none.
    connect(b, &QPushButton::clicked, this,
            [this, id = id] { RunButton(id, QApplication::keyboardModifiers()); });
    grid->addWidget(b, i / kButtonsPerRow, i % kButtonsPerRow);
    ++i;
  }
  layout->addLayout(grid);

  // The system menu's items: Update, then four buttons' texts.
  menu_ = new QMenu(this);
  // The same numbers as the buttons, so both ways end in the same case of RunButton.
  for (const auto& [id, label] : {std::pair{results_id::kUpdate, rtext::kUpdate},
                                  std::pair{results_id::kCalibrate, rtext::kCalibrate},
                                  std::pair{results_id::kCalibrateAll, rtext::kCalibrateAll},
                                  std::pair{results_id::kFormat, rtext::kFormat},
                                  std::pair{results_id::kCopy, rtext::kCopy}}) {
    QAction* a = menu_->addAction(T(label));
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id = id] { RunButton(id); });
  }
  menu_->addSeparator();

  connect(channels_, &QComboBox::currentIndexChanged, this, [this](int k) { ChannelChosen(k); });
  // clicked is sent for the user's clicks but not for setChecked, so showing another channel's
  // settings does not come back as a filter change.
  connect(recognized_, &QCheckBox::clicked, this, [this] { FilterClicked(); });
  connect(undetected_, &QCheckBox::clicked, this, [this] { FilterClicked(); });
  resize(780, sizeHint().height());
}

int ResultsWindow::channel() const {
  return shown_channel_;
}

// Null for a number that has no button, such as those of the weight fields.
QPushButton* ResultsWindow::button(int id) const {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

// With print_use_channel_1 set, all channels share the first report. Reading and storing filters
// both go through here, so a filter changed on channel 3 is then kept in channel 1's report.
ReportSettings& ResultsWindow::Report(int channel) {
  const int k = station_.method().overall.print_use_channel_1 ? 0 : channel;
  return station_.method().reports[static_cast<size_t>(k)];
}

// Both lists go together, since keys_[i] describes rows_[i]. The table's lines stay on screen
// until the next Fill, so a selected line may for a while have no row behind it.
void ResultsWindow::ForgetRows() {
  rows_.clear();
  keys_.clear();
}

// Compares the peak list of now with the generation that Fill noted. False means that the pointers
// in rows_ may no longer be followed.
bool ResultsWindow::RowsCurrent() const {
  return corv::RowsCurrent(station_.channels(), shown_channel_, rows_generation_, rows_);
}

// Looks for the same component, and among several matches for the nearest apex: for a key at 1200,
// rows at 1150 and 1230 are 50 and 30 away, so the second is taken. On a tie the earlier row wins.
// Unidentified peaks all have an empty name and number 0, so for them the apex alone decides.
int ResultsWindow::Relocate(const RowKey& key) const {
  int best = -1;
  int64_t distance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < keys_.size(); ++i) {
    const RowKey& k = keys_[i];
    if (k.identified != key.identified || k.component != key.component || k.number != key.number)
      continue;
    // Widened to 64 bits first, so that the difference of two 32-bit values cannot overflow.
    const int64_t d = std::abs(int64_t{k.apex} - key.apex);
    if (d < distance) {
      best = static_cast<int>(i);
      distance = d;
    }
  }
  return best;
}

// The rows are dropped before the rebuild because they point to the records it replaces. A Fill
// has to follow, or the table shows lines without rows.
void ResultsWindow::Quantitate() {
  ForgetRows();
  BuildPeakResults(station_.channels(), shown_channel_, station_.integration());
}

// Rows, their generation and their keys are set together here, and RowsCurrent and Relocate depend
// on their matching.
void ResultsWindow::Fill(int channel) {
  const ResultsContext& ctx = station_.results();
  rows_ = TableRows(ctx, channel);
  // Noted for RowsCurrent: when the peak list's generation moves on, these rows count as out of
  // date.
  rows_generation_ = station_.channels()[channel].peak_results.generation();
  keys_.clear();
  for (const ResultRow& row : rows_) {
    RowKey& key = keys_.emplace_back();
    // A peak without a component keeps the empty name and number 0 of a new key.
    key.identified = row.component != nullptr;
    if (key.identified) {
      key.component = row.component->name.str();
      key.number = row.component->number;
    }
    key.apex = row.record != nullptr ? row.record->apex : -1;
  }
  // Override cursors are stacked, so this call needs the restore at the end; a return added in
  // between would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  table_->clear();
  const std::vector<TableColumn> columns = TableColumns(ctx, channel);
  table_->setColumnCount(static_cast<int>(columns.size()));
  QStringList headings;
  for (const TableColumn& column : columns) headings << Q(column.heading);
  table_->setHeaderLabels(headings);
  // Column widths come in characters: width 10 with an 'A' of 8 pixels gives 10 * 8 + 8 = 88
  // pixels.
  const int char_width = table_->fontMetrics().horizontalAdvance('A');
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int col = static_cast<int>(i);
    // The cells' own margins come on top, so a value as wide as the column
    // in characters is shown whole.
    table_->setColumnWidth(col, columns[i].width * char_width + kCellPadding);
    table_->headerItem()->setTextAlignment(col, columns[i].right_aligned ? right : left);
  }
  const Channel& c = station_.channels()[channel];
  QList<QTreeWidgetItem*> lines;
  // Builds one table line from a function that gives the text for a column. The items have no
  // parent until addTopLevelItems hands them to the table.
  const auto line = [&](const std::function<std::string(const TableColumn&)>& cell) {
    auto* item = new QTreeWidgetItem;
    for (size_t i = 0; i < columns.size(); ++i) {
      item->setText(static_cast<int>(i), Q(cell(columns[i])));
      item->setTextAlignment(static_cast<int>(i), columns[i].right_aligned ? right : left);
    }
    lines << item;
  };
  for (const ResultRow& row : rows_)
    line([&](const TableColumn& col) { return TableCell(ctx, col.number, row, c, col.decimals); });
  // The totals line comes last and has no entry in rows_: after five rows its index is 5, equal to
  // rows_.size(), and Calibrate turns it away by that.
  line([&](const TableColumn& col) {
    return TotalCell(ctx, channel, col.number, rows_, col.decimals);
  });
  table_->addTopLevelItems(lines);
  QApplication::restoreOverrideCursor();
}

// Works whether or not the rows are out of date. The DDE hook runs after Fill, when the new
// results are in place.
void ResultsWindow::Refresh() {
  Quantitate();
  Fill(shown_channel_);
  if (ResultsHooks().update_dde) ResultsHooks().update_dde(shown_channel_);
  UpdateDdeMarker(ResultsHooks().any_advise && ResultsHooks().any_advise());
}

// The button's own text holds the state, so no flag is needed, and it is set only when it really
// changes.
void ResultsWindow::UpdateDdeMarker(bool any_advise) {
  QPushButton* update = button(results_id::kUpdate);
  const QString text = DdeMarked(update->text(), any_advise);
  if (text != update->text()) update->setText(text);
}

void ResultsWindow::ShowChannelSettings() {
  const ReportSettings& report = Report(shown_channel_);
  // The old value is put back rather than false, because the constructor calls this while opening_
  // must stay true.
  const bool was = opening_;
  opening_ = true;
  recognized_->setChecked(report.recognized_only != 0);
  undetected_->setChecked(report.undetected_components != 0);
  opening_ = was;
}

// Setting the text stores nothing, since a weight is read only when its box loses the focus.
void ResultsWindow::ShowWeights() {
  const Channel& c = station_.channels()[shown_channel_];
  const char point = DialogDecimalPoint();
  standard_weight_->setText(Q(FieldText(c.standard_weight, kWeightDecimals, point)));
  sample_weight_->setText(Q(FieldText(c.sample_weight, kWeightDecimals, point)));
}

// Writes to the report that Report picks, which may be the first channel's.
void ResultsWindow::StoreFilters(int channel) {
  ReportSettings& report = Report(channel);
  report.recognized_only = recognized_->isChecked() ? 1 : 0;
  report.undetected_components = undetected_->isChecked() ? 1 : 0;
}

// The order matters. The check boxes still hold the old channel's filters, so they are stored
// before shown_channel_ changes; the other way round they would land in the new channel's report.
void ResultsWindow::ChannelChosen(int index) {
  if (opening_ || index < 0 || index >= kChannelCount || index == shown_channel_) return;
  StoreFilters(shown_channel_);
  ForgetRows();
  shown_channel_ = index;
  // Kept in the method, so the next window opens on this channel.
  station_.method().overall.print_channel = index;
  ShowWeights();
  Quantitate();
  Fill(index);
  ShowChannelSettings();
}

// The filters are stored before Fill, which works from the station's data and not from the check
// boxes.
void ResultsWindow::FilterClicked() {
  if (opening_) return;
  ForgetRows();
  StoreFilters(shown_channel_);
  Quantitate();
  Fill(shown_channel_);
}

// Called when a weight box loses the focus. The weight belongs to the channel shown, and the
// results are computed again only if it changed.
void ResultsWindow::WeightEdited(int id) {
  QLineEdit* box = id == results_id::kStandardWeight ? standard_weight_ : sample_weight_;
  Channel& c = station_.channels()[shown_channel_];
  double& weight = id == results_id::kStandardWeight ? c.standard_weight : c.sample_weight;
  double value = 0;
  // Text that cannot be read as a number leaves the stored weight as it was.
  if (!ReadField(S(box->text().left(kWeightChars)), DialogDecimalPoint(), value)) return;
  // Merely tabbing through the box ends here, without a new quantitation.
  if (value == weight) return;
  ForgetRows();
  weight = value;
  Quantitate();
  Fill(shown_channel_);
}

// Single entry for buttons and menu. Numbers it does not know are ignored, and only Save looks at
// `modifiers`.
void ResultsWindow::RunButton(int id, Qt::KeyboardModifiers modifiers) {
  switch (id) {
    case results_id::kUpdate:
      return Refresh();
    case results_id::kSave:
      return Save(modifiers.testFlag(Qt::ShiftModifier));
    case results_id::kIntegration:
      return Integration();
    case results_id::kCalibrate:
      return Calibrate();
    case results_id::kCalibrateAll:
      return CalibrateAll();
    case results_id::kFormat:
      return Format();
    case results_id::kCopy:
      return Copy();
    case results_id::kCopyLog:
      return CopyLog();
    case results_id::kClearLog:
      return ClearLog();
    case results_id::kShowLog:
      return ShowLog();
    case results_id::kAddToLog:
      return AddToLog();
    case results_id::kClose:
    // No button here has number 1; it closes the window just as kClose does.
    case 1:
      return CloseWindow();
    default:
      return;
  }
}

// A hook, when set, takes the place of the Qt dialog. The command receives the question as a
// function and decides itself whether and when to ask.
void ResultsWindow::Save(bool unattended_form) {
  ResultsFileAsker ask = ResultsHooks().ask_results_file;
  if (!ask) {
    // Any other kind of host gives null here, and the debug boxes stay off.
    const auto* qt_host = dynamic_cast<QtHost*>(&station_.host());
    const bool debug = qt_host != nullptr && qt_host->debug_mode();
    ask = [this, debug](const ResultsFileRequest& r) {
      return AskResultsFileWithQt(this, r, debug);
    };
  }
  SaveResultsFileCommand(station_.results(), shown_channel_, ask,
                         unattended_form ? ResultsForm::Unattended : ResultsForm::AsHost);
}

// The rows are dropped before the dialog opens, so none of them outlives a change to the peaks
// made meanwhile. The refill follows whatever the dialog returns.
void ResultsWindow::Integration() {
  ForgetRows();
  EditIntegration(this, station_, shown_channel_);
  ShowWeights();
  Quantitate();
  Fill(shown_channel_);
}

// Changed results: quantitate, redraw the channel's panel, refill.
void ResultsWindow::Changed() {
  Quantitate();
  station_.host().RequestRedraw(shown_channel_);
  Fill(shown_channel_);
}

// Recalibrates the component of the selected line: find a current row, check that it has both a
// peak and a component, ask for the level, then open the calibration dialog.
void ResultsWindow::Calibrate() {
  int line =
      table_->currentItem() != nullptr ? table_->indexOfTopLevelItem(table_->currentItem()) : -1;
  // Ends here with nothing selected, on the totals line, and when the rows have been dropped.
  if (line < 0 || line >= static_cast<int>(rows_.size())) return;
  if (!RowsCurrent()) {
    // The peaks were rebuilt under the table (a re-integration, a run's
    // minute, a component deleted): show the results of now and take the
    // same row there, if there still is one.
    const RowKey key = keys_[static_cast<size_t>(line)];
    // Replaces rows_ and keys_, which is why `key` above is a copy and not a reference.
    Refresh();
    line = Relocate(key);
    // The row is gone. The table already shows the new results, and the user can select again.
    if (line < 0) return;
    table_->setCurrentItem(table_->topLevelItem(line));
  }
  // A copy, because the dialogs below run event loops in which the table may be refilled and rows_
  // replaced.
  const ResultRow row = rows_[static_cast<size_t>(line)];
  Channel& c = station_.channels()[shown_channel_];
  if (row.record == nullptr) {
    station_.host().Warn(LookupString(rtext::kNotDetected));
    return;
  }
  // Null both for a peak without a component and for a component no longer in the table.
  ComponentEntry* component = TableRow(c, row.component);
  if (component == nullptr) {
    station_.host().Warn(LookupString(rtext::kNoComponent));
    return;
  }
  // The dialogs' loops run the ticks: the calibration dialog finds the
  // peak again when the run re-integrates meanwhile.
  const PeakRef peak = c.peak_results.Ref(row.record);
  RecalibrationLevelDialog level(component, LevelDialogName(c, *component), row.record, c.rate_hz,
                                 this);
  if (ExecDialog(&level, "RecalibrationLevel") != QDialog::Accepted || !level.Level()) return;
  // The component may have been deleted while the level dialog was open, so its address is looked
  // up again before it is used below.
  if (TableRow(c, component) == nullptr) return Changed();
  CalibrationDialog dialog(station_, shown_channel_, *component, peak, *level.Level(), this);
  // The answer is not looked at: the table is rebuilt even after a cancel.
  ExecDialog(&dialog, "Calibration");
  ForgetRows();
  Changed();
}

void ResultsWindow::CalibrateAll() {
  Channel& c = station_.channels()[shown_channel_];
  // A cancelled level dialog gives no level. The function refers to the local `c`, so it must not
  // be kept beyond this call.
  const LevelQuestion ask = [this, &c]() -> std::optional<int> {
    RecalibrationLevelDialog level(nullptr, {}, nullptr, c.rate_hz, this);
    if (ExecDialog(&level, "RecalibrationLevel") != QDialog::Accepted) return std::nullopt;
    return level.Level();
  };
  ForgetRows();
  RecalibrateChannel(station_.calibration(), c, -1, ask);
  // Runs after a cancelled question too, because the rows were dropped above and the table needs
  // new ones.
  Changed();
}

void ResultsWindow::Format() {
  // Chosen by the same rule as in Report, so the settings and the report passed below belong to
  // the same channel.
  const int index = station_.method().overall.print_use_channel_1 ? 0 : shown_channel_;
  if (!EditResultsFormat(this, Report(shown_channel_), &station_.settings(), index)) return;
  ForgetRows();
  // No Quantitate here: the format changes how results are shown, so the peak results stay as they
  // are.
  Fill(shown_channel_);
}

// The DDE link record and data mode come with the copy_link hook.
void ResultsWindow::Copy() {
  // Rows of peaks rebuilt since the fill are refreshed first: the copy is
  // the results of now, as the table then shows them.
  if (!RowsCurrent()) Refresh();
  const std::string text = ResultsTableText(station_.results(), shown_channel_, rows_,
                                            SpareLines(station_, "ResultSpareLines", 10));
  QApplication::clipboard()->setText(Q(text));
  // Comes after setText, which replaces what the clipboard held and would take an earlier link
  // with it.
  if (ResultsHooks().copy_link) ResultsHooks().copy_link(shown_channel_, 0);
}

// Copies the log file's text and not the table, so no rows are needed and they are not checked.
void ResultsWindow::CopyLog() {
  const std::optional<std::string> text = ResultsLogText(
      ResultsLogPath(station_.results(), shown_channel_), SpareLines(station_, "SpareLines", 20));
  // Without a log text the clipboard keeps its contents and the link hook is not called.
  if (!text) return;
  QApplication::clipboard()->setText(Q(*text));
  if (ResultsHooks().copy_link) ResultsHooks().copy_link(shown_channel_, 1);
}

void ResultsWindow::ClearLog() {
  ClearResultsLog(station_.results(), shown_channel_);
}

void ResultsWindow::ShowLog() {
  const std::string path = ResultsLogPath(station_.results(), shown_channel_);
  // An empty path means that there is no log to open; AddToLog tests for it in the same way.
  if (!path.empty()) station_.host().OpenDocument(path);
}

void ResultsWindow::AddToLog() {
  const std::string path = ResultsLogPath(station_.results(), shown_channel_);
  if (path.empty()) return;
  AppendResultsLog(station_.results(), shown_channel_, path);
  // Called only after the new entry has been appended, so that listeners find it.
  if (ResultsHooks().update_dde) ResultsHooks().update_dde(shown_channel_);
}

// Every way of closing ends here: button, keys and close box. closing_ lets the body run once and
// is not set back, so a closed window is not meant to be shown again.
void ResultsWindow::CloseWindow() {
  if (closing_) return;
  // Set before hide(), which can take the focus from a weight box; eventFilter then ignores that
  // instead of filling a table that is going away.
  closing_ = true;
  StoreFilters(shown_channel_);
  ForgetRows();
  hide();
  // Last, so that the listener finds the filters stored and the rows dropped.
  if (on_closed) on_closed();
}

// Only watches: the event is passed on, so the box still handles its own loss of focus.
bool ResultsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !opening_ && !closing_) {
    if (watched == standard_weight_) WeightEdited(results_id::kStandardWeight);
    if (watched == sample_weight_) WeightEdited(results_id::kSampleWeight);
  }
  return QDialog::eventFilter(watched, event);
}

// The close box reaches this without RunButton. After the Close button has run, CloseWindow
// returns at once.
void ResultsWindow::closeEvent(QCloseEvent* event) {
  CloseWindow();
  event->accept();
}

// Enter and Escape close the window as its Close button does.
void ResultsWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      CloseWindow();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// The background moves the window as its caption would.
void ResultsWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  dragging_ = true;
  // The grip point inside the frame. With the pointer at (500, 300) and the frame at (420, 260) it
  // is (80, 40), so moving the pointer to (510, 300) puts the frame at (430, 260).
  drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

// Both points are in screen coordinates; window coordinates would shift with the window as it
// moves.
void ResultsWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QDialog::mouseMoveEvent(event);
  move(event->globalPosition().toPoint() - drag_offset_);
}

void ResultsWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

// popup returns at once, and the chosen item later calls RunButton through its connection.
void ResultsWindow::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popup(event->globalPos());
}

}  // namespace corv::ui
