/*
 * Lets the user choose, order, rename and set the decimals of the columns in a results table or
 * report. The left list offers the columns and the right one holds the selection, closed by an end
 * marker that stays last so that new columns can be put before it. Titles and decimals are written
 * into the caller's ReportSettings while typing; the column list is stored by the OK button and
 * the report's check boxes by Edit() after it. List items carry their column number as data, which
 * links them to the settings.
 */
#include "ui/FormatDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "method/ReportSettings.h"
#include "postrun/ResultsCommands.h"
#include "postrun/ResultsFile.h"
#include "postrun/ResultsTable.h"
#include "quant/ResultColumn.h"
#include "ui/DialogRegistry.h"
#include "ui/PrintDialogs.h"
#include "ui/RecordDialogParts.h"

namespace corv::ui {

using namespace parts;

namespace {

namespace ftext {
constexpr int kEditFormat = 20030;    // "Edit format"
constexpr int kReportFormat = 20031;  // "Report format"
constexpr int kAvailable = 20032;     // "&Available:"
constexpr int kSelected = 20033;      // "&Selected:"
constexpr int kAdd = 20034;           // ">>"
constexpr int kRemove = 20035;        // "<<"
constexpr int kDecPlaces = 20036;     // "&Dec places:"
constexpr int kOverride = 20037;      // "Override name:"
constexpr int kHeaderNote = 20038;    // "(* signifies a header field)"
constexpr int kRecognized = 20039;    // "&Recognized peaks only"
constexpr int kPrintedOnly = 20040;   // "Peaks on &printed chromatogram only"
constexpr int kUndetected = 20041;    // "&Undetected components also"
constexpr int kNewPage = 20042;       // "&New page for report"
constexpr int kFont = 20043;          // "&Font..."
}  // namespace ftext

// Has to run before the first T() with one of these numbers, so the constructor calls it first.
void RegisterFormatTexts() {
  RegisterResultsCommandTexts();  // the end marker
  RegisterTexts({
      {ftext::kEditFormat, "Edit format", "编辑格式"},
      {ftext::kReportFormat, "Report format", "报告格式"},
      {ftext::kAvailable, "&Available:", "可用(&A):"},
      {ftext::kSelected, "&Selected:", "已选(&S):"},
      {ftext::kAdd, ">>", ">>"},
      {ftext::kRemove, "<<", "<<"},
      {ftext::kDecPlaces, "&Dec places:", "小数位数(&D):"},
      {ftext::kOverride, "Override name:", "替代名称:"},
      {ftext::kHeaderNote, "(* signifies a header field)", "(* 表示表头字段)"},
      {ftext::kRecognized, "&Recognized peaks only", "仅已识别峰(&R)"},
      {ftext::kPrintedOnly, "Peaks on &printed chromatogram only", "仅打印色谱图上的峰(&P)"},
      {ftext::kUndetected, "&Undetected components also", "同时包括未检出组分(&U)"},
      {ftext::kNewPage, "&New page for report", "报告另起一页(&N)"},
      {ftext::kFont, "&Font...", "字体(&F)..."},
  });
}

// The list holds at most this many entries, the end marker included.
constexpr int kMaxSelected = static_cast<int>(kFieldListMax) + 1;
// Limits the title field and is applied once more when OverrideTyped() stores the text.
constexpr int kTitleMax = 50;
// The end marker's item carries this instead of a column number.
constexpr int kEndMarkerData = -1;

// The new item has no owner yet; the list it is added to takes it over. The number stored with it
// lets rows be matched without reading their text.
QListWidgetItem* ColumnItem(const ReportSettings& report, int column) {
  auto* item = new QListWidgetItem(Q(FormatListName(report, column)));
  item->setData(Qt::UserRole, column);
  return item;
}

}  // namespace

// A header Area with the title Size gives "Area[Size]", and " *" follows when the column is
// run-level. ColumnOfListName() undoes exactly this form, so change both together. An unknown
// number returns early, before it could index the titles.
std::string FormatListName(const ReportSettings& report, int column) {
  const ResultColumn* info = ResultColumnAt(column);
  if (info == nullptr) return {};
  std::string name(info->header);
  const std::string title = report.column_titles[static_cast<size_t>(column)].str();
  if (!title.empty()) name += "[" + title + "]";
  if (info->run_level) name += " *";
  return name;
}

// Takes the parts off in reverse order: "Area[Size] *" loses the star, then everything from the
// bracket on, and leaves "Area". Without a bracket the whole name is kept. A name that matches no
// header gives 0.
int ColumnOfListName(std::string_view name) {
  if (name.ends_with(" *")) name.remove_suffix(2);
  name = name.substr(0, name.find('['));
  for (const ResultColumn& column : ResultColumns())
    if (column.header == name) return column.number;
  return 0;
}

std::optional<int> ReadDecimalPlaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Exactly one digit may remain once the spaces are gone: " 3" gives 3, while "12", "-1" and an
  // empty text give nothing.
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

// Fills both lists from `report`, which is held by reference and must outlive the dialog.
FormatDialog::FormatDialog(ReportSettings& report, Variant variant, QWidget* parent)
    : QDialog(parent), report_(report), variant_(variant) {
  RegisterFormatTexts();
  setWindowTitle(T(variant == Variant::Report ? ftext::kReportFormat : ftext::kEditFormat));
  auto* grid = new QGridLayout(this);
  available_ = new QListWidget(this);
  available_->setObjectName("available");
  available_->setProperty(kControlIdProperty, 100);
  selected_ = new QListWidget(this);
  selected_->setObjectName("selected");
  selected_->setProperty(kControlIdProperty, 101);
  for (QListWidget* list : {available_, selected_}) list->setMinimumSize(200, 260);
  auto* available_label = new QLabel(T(ftext::kAvailable), this);
  // The buddy lets the label's Alt key move the focus to the list.
  available_label->setBuddy(available_);
  auto* selected_label = new QLabel(T(ftext::kSelected), this);
  selected_label->setBuddy(selected_);
  for (const ResultColumn& column : ResultColumns())
    available_->addItem(ColumnItem(report_, column.number));
  // Numbers without a known column are left out here, and so also vanish from the settings when OK
  // stores the list.
  for (int32_t column : report_.report_fields)
    if (ResultColumnAt(column) != nullptr) selected_->addItem(ColumnItem(report_, column));
  auto* end = new QListWidgetItem(T(msg::kEndMarker));
  end->setData(Qt::UserRole, kEndMarkerData);
  selected_->addItem(end);
  // With the end marker current, the first column added goes to the end of the selection.
  selected_->setCurrentItem(end);

  QPushButton* add = Button(this, ftext::kAdd, 102);
  QPushButton* remove = Button(this, ftext::kRemove, 103);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch();

  decimals_ = Field(this, "decimals", 106, 2);
  override_ = Field(this, "override", 108, kTitleMax);
  auto* dec_label = new QLabel(T(ftext::kDecPlaces), this);
  dec_label->setBuddy(decimals_);
  auto* override_label = new QLabel(T(ftext::kOverride), this);
  override_label->setBuddy(override_);
  decimals_->setMaximumWidth(decimals_->fontMetrics().horizontalAdvance("0000") + 12);
  // Both fields stay disabled until a column is chosen on the left; AvailableChosen() then decides
  // for each.
  decimals_->setEnabled(false);
  override_->setEnabled(false);

  grid->addWidget(available_label, 0, 0);
  grid->addWidget(selected_label, 0, 2);
  grid->addWidget(available_, 1, 0);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(selected_, 1, 2);
  auto* fields = new QHBoxLayout;
  fields->addWidget(dec_label);
  fields->addWidget(decimals_);
  fields->addSpacing(12);
  fields->addWidget(override_label);
  fields->addWidget(override_, 1);
  grid->addLayout(fields, 2, 0, 1, 3);
  grid->addWidget(new QLabel(T(ftext::kHeaderNote), this), 3, 0, 1, 3);
  int row = 4;
  // Only the report variant has these boxes and the font button. The order of `texts` and `values`
  // must match the box numbers that Edit() reads back.
  if (variant_ == Variant::Report) {
    const int texts[] = {ftext::kRecognized, ftext::kPrintedOnly, ftext::kUndetected,
                         ftext::kNewPage};
    const int32_t values[] = {report_.recognized_only, report_.printed_peaks_only,
                              report_.undetected_components, report_.report_new_page};
    for (int i = 0; i < 4; ++i) {
      boxes_[i] = new QCheckBox(T(texts[i]), this);
      boxes_[i]->setProperty(kControlIdProperty, 110 + i);
      boxes_[i]->setChecked(values[i] != 0);
      grid->addWidget(boxes_[i], row++, 0, 1, 3);
    }
    QPushButton* font = Button(this, ftext::kFont, 115);
    connect(font, &QPushButton::clicked, this, [this] { ChooseFont(); });
    grid->addWidget(font, row++, 0, Qt::AlignLeft);
  }
  grid->addWidget(OkCancel(this,
                           [this] {
                             // OK stores the list before closing; Cancel never gets here, so the
                             // old column list stays.
                             StoreColumns();
                             accept();
                           }),
                  row, 0, 1, 3);

  // Connected last, so that filling the lists and fields above does not run the handlers.
  connect(add, &QPushButton::clicked, this, [this] { Add(); });
  connect(remove, &QPushButton::clicked, this, [this] { Remove(); });
  connect(available_, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
  connect(selected_, &QListWidget::itemDoubleClicked, this, [this] { Remove(); });
  connect(available_, &QListWidget::currentRowChanged, this, [this] { AvailableChosen(); });
  connect(decimals_, &QLineEdit::textChanged, this, [this](const QString& t) { DecimalsTyped(t); });
  connect(override_, &QLineEdit::textChanged, this, [this](const QString& t) { OverrideTyped(t); });
}

// Gives null for an index outside 0 to 3.
QCheckBox* FormatDialog::report_box(int i) const {
  return i >= 0 && i < 4 ? boxes_[i] : nullptr;
}

// The column chosen in the left list, or -1 when none is current. The title and decimals fields
// always refer to this one, not to the row chosen on the right.
int FormatDialog::ChosenColumn() const {
  const QListWidgetItem* item = available_->currentItem();
  return item == nullptr ? -1 : item->data(Qt::UserRole).toInt();
}

// Loads the two fields for the newly chosen column. `showing_` is set meanwhile because setText()
// also sends textChanged, and the handlers would otherwise treat the loaded text as typed.
void FormatDialog::AvailableChosen() {
  const ResultColumn* info = ResultColumnAt(ChosenColumn());
  showing_ = true;
  const bool real = info != nullptr && info->kind == ColumnKind::Real;
  decimals_->setEnabled(real);
  // Decimals are shown for every column that is not text, but only real-number columns can change
  // them.
  decimals_->setText(info != nullptr && info->kind != ColumnKind::Text
                         ? QString::number(ColumnDecimals(report_, info->number))
                         : QString());
  override_->setEnabled(info != nullptr && !info->run_level);
  override_->setText(
      info != nullptr ? Q(report_.column_titles[static_cast<size_t>(info->number)].str()) : "");
  showing_ = false;
}

// Takes effect at once: Cancel only keeps the column list.
void FormatDialog::DecimalsTyped(const QString& text) {
  const int column = ChosenColumn();
  const ResultColumn* info = ResultColumnAt(column);
  if (showing_ || info == nullptr || info->kind != ColumnKind::Real) return;
  // Text that is not a single digit is ignored, so the last good number stays in force while the
  // field is emptied and retyped.
  if (const std::optional<int> places = ReadDecimalPlaces(S(text)))
    report_.decimals[static_cast<size_t>(column)] = *places;
}

// Stores each keystroke and renames the list rows to match. An empty text removes the title, and
// the brackets disappear from the name.
void FormatDialog::OverrideTyped(const QString& text) {
  const int column = ChosenColumn();
  const ResultColumn* info = ResultColumnAt(column);
  if (showing_ || info == nullptr || info->run_level) return;
  report_.column_titles[static_cast<size_t>(column)] = S(text.left(kTitleMax));
  RenameColumn(column);
}

// Both lists name the column with its new title.
void FormatDialog::RenameColumn(int column) {
  const QString name = Q(FormatListName(report_, column));
  // Rows are compared by their stored number, since the old text is out of date. The search does
  // not stop at the first hit because a column may be selected more than once.
  for (QListWidget* list : {available_, selected_})
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == column) list->item(i)->setText(name);
}

void FormatDialog::Add() {
  const int column = ChosenColumn();
  // The end marker counts as an entry, so the selection is full with kFieldListMax columns.
  if (column < 0 || selected_->count() >= kMaxSelected) return;
  const int at = selected_->currentRow() < 0 ? 0 : selected_->currentRow();
  // The new column goes before the current row, which then stays current. Adding X and then Y at
  // the end marker therefore gives X, Y, marker in the order they were added.
  QListWidgetItem* keep = selected_->currentItem();
  selected_->insertItem(at, ColumnItem(report_, column));
  selected_->setCurrentItem(keep != nullptr ? keep : selected_->item(at + 1));
}

// The end marker cannot be removed, so there is always a row to insert before.
void FormatDialog::Remove() {
  const int at = selected_->currentRow();
  if (at < 0 || selected_->item(at)->data(Qt::UserRole).toInt() == kEndMarkerData) return;
  // takeItem() hands the item over to the caller, so it has to be deleted here.
  delete selected_->takeItem(at);
  // The row that moved up into the gap becomes current, so repeated removing works downwards
  // through the list.
  selected_->setCurrentRow(std::min(at, selected_->count() - 1));
}

// The order of the rows becomes the order of the fields. The numbers come from the shown names
// through ColumnOfListName(), and the end marker is skipped because it is no column.
void FormatDialog::StoreColumns() {
  FieldList fields;
  for (int i = 0; i < selected_->count(); ++i) {
    const QListWidgetItem* item = selected_->item(i);
    if (item->data(Qt::UserRole).toInt() == kEndMarkerData) continue;
    fields.push_back(ColumnOfListName(S(item->text())));
  }
  report_.report_fields = std::move(fields);
}

void FormatDialog::ChooseFont() {
  // The qualification is needed: inside the class the plain name means this method, which takes no
  // arguments.
  ui::ChooseFont(this, report_.report_font);
}

// Returns false when the user cancels or may not open the dialog; typed titles and decimals remain
// in `report_` even then. After OK the column list is already stored, so only the boxes are left
// to read.
bool FormatDialog::Edit(SettingsFile* settings, int report_index) {
  if (ExecDialog(this, "Format") != QDialog::Accepted) return false;
  if (variant_ == Variant::Report) {
    report_.recognized_only = boxes_[0]->isChecked() ? 1 : 0;
    report_.printed_peaks_only = boxes_[1]->isChecked() ? 1 : 0;
    report_.undetected_components = boxes_[2]->isChecked() ? 1 : 0;
    report_.report_new_page = boxes_[3]->isChecked() ? 1 : 0;
  }
  // Without a settings file the changes stay in memory only.
  if (settings != nullptr) SaveReportPrecision(report_, report_index, *settings);
  return true;
}

// Edits the columns alone, without the report's check boxes and font button.
bool EditResultsFormat(QWidget* parent, ReportSettings& report, SettingsFile* settings,
                       int report_index) {
  FormatDialog dialog(report, FormatDialog::Variant::Results, parent);
  return dialog.Edit(settings, report_index);
}

// The same dialog with the report's own options added.
bool EditReportFormat(QWidget* parent, ReportSettings& report, SettingsFile* settings,
                      int report_index) {
  FormatDialog dialog(report, FormatDialog::Variant::Report, parent);
  return dialog.Edit(settings, report_index);
}

}  // namespace corv::ui
