/*
 * Edits the post-run settings of one channel on a working copy. The PostrunDialog constructor
 * loads the channel into the controls, and nothing goes back before Store is called. The list of
 * run file names has no control of its own: it waits in list_, and EditList hands it to
 * FileNameListDialog and takes it back on OK. That dialog splits the list at the bars into
 * editable rows and joins the rows again in List.
 */
#include "ui/PostrunDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ComponentEntry.h"
#include "core/Text.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/RecordTexts.h"
#include "ui/ValueFields.h"

namespace corv::ui {

using namespace parts;

// The rows " a ", "", "b", "<x>", "c" give "a|b". The bar goes in front of every name but the
// first, so the result neither begins nor ends with one, and no rows give an empty list.
std::string JoinFileNameRows(const std::vector<std::string>& rows) {
  std::string list;
  for (const std::string& row : rows) {
    const std::string_view name = TrimSpaces(row);
    if (!name.empty() && name.front() == '<') break;
    if (name.empty()) continue;
    if (!list.empty()) list += '|';
    list += name;
  }
  return list;
}

// Neither trims nor drops names inside the list: "a||b" gives "a", "" and "b". A bar at the end
// adds no empty row, since the loop stops when nothing is left, so "a|" gives only "a". An empty
// list gives no rows.
std::vector<std::string> SplitFileNameList(std::string_view list) {
  std::vector<std::string> rows;
  while (!list.empty()) {
    const size_t bar = list.find('|');
    // Without a further bar the position is npos, and substr then takes the whole rest as the last
    // name.
    rows.emplace_back(list.substr(0, bar));
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return rows;
}

// ------------------------------------------------------- file-name list

FileNameListDialog::FileNameListDialog(std::string_view list, QWidget* parent)
    : QDialog(parent), rows_(new QListWidget(this)) {
  setWindowTitle(T(text::kFileNames));
  auto* layout = new QHBoxLayout(this);
  rows_->setObjectName("fileNames");
  rows_->setProperty(kControlIdProperty, 1100);
  for (const std::string& name : SplitFileNameList(list)) {
    auto* item = new QListWidgetItem(Q(name), rows_);
    // List items cannot be edited unless this flag is added, so the names need it to be changed in
    // place.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  // Left without the editable flag, so a click adds a row instead of changing this text.
  // JoinFileNameRows recognises the row by its leading "<" alone, so the text has to begin with it
  // in every language.
  auto* add = new QListWidgetItem(T(text::kClickToAdd), rows_);
  add->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  connect(rows_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The adding row is known by its place, not by its item, which is why AddRow and Move must
    // keep it last.
    if (rows_->row(item) == rows_->count() - 1) AddRow();
  });
  layout->addWidget(rows_, 1);
  auto* side = new QVBoxLayout;
  QPushButton* up = Button(this, text::kMoveUp, 1101);
  QPushButton* down = Button(this, text::kMoveDown, 1102);
  connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(down, &QPushButton::clicked, this, [this] { Move(1); });
  side->addWidget(up);
  side->addWidget(down);
  side->addStretch();
  side->addWidget(OkCancel(this, [this] { accept(); }));
  layout->addLayout(side);
}

void FileNameListDialog::AddRow() {
  auto* item = new QListWidgetItem;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  // Goes in just before the adding row: with three rows the new one gets index 2 and the adding
  // row moves to 3. The item must belong to the list before it can be made current and opened for
  // editing. If the user types nothing, List skips the empty row.
  rows_->insertItem(rows_->count() - 1, item);
  rows_->setCurrentItem(item);
  rows_->editItem(item);
}

// Moves the current name by one place, up for -1 and down for 1. Without a current row currentRow
// is -1 and nothing happens. With three names and the adding row, the name at index 2 cannot go
// down, because index 3 is taken by that row.
void FileNameListDialog::Move(int by) {
  const int row = rows_->currentRow();
  const int to = row + by;
  // The "<click to add>" row stays last.
  if (row < 0 || to < 0 || row >= rows_->count() - 1 || to >= rows_->count() - 1) return;
  // takeItem hands the item over without deleting it, and insertItem gives it back to the list.
  // The target index needs no correction after the removal: taking row 0 moves row 1 up to 0, and
  // inserting at 1 lands behind it.
  QListWidgetItem* item = rows_->takeItem(row);
  rows_->insertItem(to, item);
  // Taking the item out changes the current row. Setting it again lets repeated clicks carry the
  // same name along.
  rows_->setCurrentRow(to);
}

std::string FileNameListDialog::List() const {
  std::vector<std::string> names;
  for (int i = 0; i < rows_->count(); ++i) names.push_back(S(rows_->item(i)->text()));
  return JoinFileNameRows(names);
}

// -------------------------------------------------------------- post-run

PostrunDialog::PostrunDialog(const Channel& c, char decimal_point, QWidget* parent)
    : QDialog(parent), decimal_point_(decimal_point), list_(c.postrun_filename_list) {
  setWindowTitle(T(text::kPostrunTitle));
  // Numbers the check boxes in the order they are created, for both the object name and the
  // control id: saving data gets 1000, auto-increment 1001. A box added between two others
  // renumbers those after it. The other controls have fixed ids from 1050 on, which this count
  // must not reach.
  int id = 1000;
  const auto check = [this, &id](int label, int32_t value) {
    auto* box = new QCheckBox(T(label), this);
    box->setObjectName(QString("check%1").arg(id));
    // The object name above uses the same number, so the step to the next one has to come here and
    // not earlier.
    box->setProperty(kControlIdProperty, id++);
    box->setChecked(value != 0);
    return box;
  };
  const auto group = [this](int title) {
    auto* g = new QGroupBox(T(title), this);
    auto* grid = new QGridLayout(g);
    return std::pair{g, grid};
  };
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;

  // Files.
  auto [files, fg] = group(text::kPostrunFiles);
  save_data_ = check(text::kPostrunSaveData, c.postrun_save_data);
  autoincrement_ = check(text::kPostrunAutoIncrement, c.postrun_autoincrement);
  use_list_ = check(text::kPostrunUseList, c.postrun_use_filename_list);
  QPushButton* list = Button(this, text::kPostrunList, 1050);
  connect(list, &QPushButton::clicked, this, [this] { EditList(); });
  save_results_ = check(text::kPostrunSaveResults, c.postrun_save_results);
  fixed_name_ = check(text::kPostrunFixedName, c.postrun_use_fixed_results_name);
  fixed_filename_ = Field(this, "fixedFilename", 1051, 265);
  fixed_filename_->setText(Q(c.results_fixed_filename.str()));
  save_image_ = check(text::kPostrunSaveImage, c.postrun_save_image);
  results_log_ = check(text::kPostrunResultsLog, c.postrun_add_results_log);
  log_filename_ = Field(this, "logFilename", 1052, 99);
  log_filename_->setText(Q(c.log_filename.str()));
  fg->addWidget(save_data_, 0, 0, 1, 2);
  fg->addWidget(autoincrement_, 1, 0, 1, 2);
  fg->addWidget(use_list_, 2, 0);
  fg->addWidget(list, 2, 1);
  fg->addWidget(save_results_, 3, 0, 1, 2);
  fg->addWidget(fixed_name_, 4, 0);
  fg->addWidget(fixed_filename_, 4, 1);
  fg->addWidget(save_image_, 5, 0, 1, 2);
  fg->addWidget(results_log_, 6, 0);
  fg->addWidget(log_filename_, 6, 1);
  left->addWidget(files);

  // Processing.
  auto [processing, pg] = group(text::kPostrunProcessing);
  smooth_ = check(text::kPostrunSmooth, c.postrun_smooth);
  recalibrate_ = check(text::kPostrunRecalibrate, c.postrun_recalibrate);
  recalib_level_ = new QSpinBox(this);
  recalib_level_->setObjectName("recalibLevel");
  recalib_level_->setProperty(kControlIdProperty, 1053);
  recalib_level_->setRange(1, kCalibrationLevels);
  // Levels count from 0 in the channel and from 1 on screen. A stored -1 becomes 0 and is clamped
  // to 1, and Store then writes 0, so confirming also brings an outside level into range.
  recalib_level_->setValue(std::clamp(c.postrun_recalib_level + 1, 1, kCalibrationLevels));
  copy_ = check(text::kPostrunCopy, c.postrun_copy);
  copy_channel_ = new QSpinBox(this);
  copy_channel_->setObjectName("copyChannel");
  copy_channel_->setProperty(kControlIdProperty, 1054);
  copy_channel_->setRange(1, kChannelCount);
  // A copy channel outside 1..6 shows as the nearest end.
  copy_channel_->setValue(std::clamp(c.copy_channel + 1, 1, kChannelCount));
  print_ = check(text::kPostrunPrint, c.postrun_print);
  dde_ = check(text::kPostrunDde, c.postrun_update_dde);
  three_d_ = check(text::kPostrun3d, c.postrun_3d);
  generate_signature_ = check(text::kPostrunGenerateSignature, c.postrun_generate_signature);
  match_signatures_ = check(text::kPostrunMatchSignatures, c.postrun_match_signatures);
  command_ = Field(this, "command", 1055, 31);
  command_->setText(Q(c.postrun_command.str()));
  pg->addWidget(smooth_, 0, 0, 1, 2);
  pg->addWidget(recalibrate_, 1, 0);
  pg->addWidget(recalib_level_, 1, 1);
  pg->addWidget(copy_, 2, 0);
  pg->addWidget(copy_channel_, 2, 1);
  pg->addWidget(print_, 3, 0, 1, 2);
  pg->addWidget(dde_, 4, 0, 1, 2);
  pg->addWidget(three_d_, 5, 0, 1, 2);
  pg->addWidget(generate_signature_, 6, 0, 1, 2);
  pg->addWidget(match_signatures_, 7, 0, 1, 2);
  pg->addWidget(new QLabel(T(text::kPostrunCommand), this), 8, 0);
  pg->addWidget(command_, 8, 1);
  right->addWidget(processing);

  // Repeat.
  auto [repeat, rg] = group(text::kPostrunRepeatGroup);
  cycle_ = check(text::kPostrunCycle, c.postrun_cycle);
  cycle_time_ = Field(this, "cycleTime", 1056);
  // Written with the decimal sign given to the constructor. Store reads the field back with the
  // same one, so the two must not come apart.
  cycle_time_->setText(Q(MinutesText(c.postrun_cycle_time, 2, decimal_point)));
  repeat_ = Field(this, "repeat", 1057);
  repeat_->setText(QString::number(c.postrun_repeat));
  // For display only: Store does not write the remaining count back.
  auto* remaining =
      new QLabel(Q(Message(text::kPostrunRemaining, {int64_t{c.postrun_remaining}})), this);
  remaining->setObjectName("remaining");
  rg->addWidget(cycle_, 0, 0);
  rg->addWidget(cycle_time_, 0, 1);
  rg->addWidget(new QLabel(T(text::kPostrunCycleTime), this), 0, 2);
  rg->addWidget(new QLabel(T(text::kPostrunRepeat), this), 1, 0);
  rg->addWidget(repeat_, 1, 1);
  rg->addWidget(remaining, 1, 2);
  left->addWidget(repeat);

  // Delivery: the settings are kept here; sending comes with the delivery work.
  auto [delivery, dg] = group(text::kPostrunDelivery);
  ftp_data_ = check(text::kPostrunFtpData, c.ftp_send_data);
  ftp_results_ = check(text::kPostrunFtpResults, c.ftp_send_results);
  email_ = new QComboBox(this);
  email_->setObjectName("email");
  email_->setProperty(kControlIdProperty, 1058);
  // The position in this box is the stored number: 0 for no, 1 for on alarm, 2 for always.
  // Reordering the entries would change the meaning of settings already stored.
  email_->addItems({T(text::kEmailNo), T(text::kEmailOnAlarm), T(text::kEmailAlways)});
  email_->setCurrentIndex(std::clamp(c.postrun_email, 0, 2));
  dg->addWidget(ftp_data_, 0, 0, 1, 2);
  dg->addWidget(ftp_results_, 1, 0, 1, 2);
  dg->addWidget(new QLabel(T(text::kPostrunEmail), this), 2, 0);
  dg->addWidget(email_, 2, 1);
  right->addWidget(delivery);

  left->addStretch();
  right->addStretch();
  columns->addLayout(left);
  columns->addLayout(right);
  layout->addLayout(columns);
  // OK merely closes the dialog as accepted; moving the values into the channel is left to Store.
  layout->addWidget(OkCancel(this, [this] { accept(); }));
}

void PostrunDialog::EditList() {
  FileNameListDialog dialog(list_, this);
  // Changes only the copy held here. Cancelling the list keeps the earlier copy, and cancelling
  // the post-run dialog leaves the channel's list alone even after the list was confirmed.
  if (ExecDialog(&dialog, "Postrun") == QDialog::Accepted) list_ = dialog.List();
}

// Must name every setting the constructor loads, apart from the remaining count; a control left
// out here would show a value and lose the user's change.
void PostrunDialog::Store(Channel& c) const {
  const auto flag = [](const QCheckBox* b) { return b->isChecked() ? 1 : 0; };
  c.postrun_save_data = flag(save_data_);
  c.postrun_autoincrement = flag(autoincrement_);
  c.postrun_use_filename_list = flag(use_list_);
  c.postrun_filename_list = list_;
  c.postrun_save_results = flag(save_results_);
  c.postrun_use_fixed_results_name = flag(fixed_name_);
  c.results_fixed_filename = S(fixed_filename_->text());
  c.postrun_save_image = flag(save_image_);
  c.postrun_add_results_log = flag(results_log_);
  c.log_filename = S(log_filename_->text());
  c.postrun_print = flag(print_);
  c.postrun_update_dde = flag(dde_);
  c.postrun_smooth = flag(smooth_);
  c.postrun_copy = flag(copy_);
  // Back from the number on screen to the index in the channel: 1 is stored as 0.
  c.copy_channel = copy_channel_->value() - 1;
  c.postrun_3d = flag(three_d_);
  c.postrun_generate_signature = flag(generate_signature_);
  c.postrun_match_signatures = flag(match_signatures_);
  c.postrun_recalibrate = flag(recalibrate_);
  c.postrun_recalib_level = recalib_level_->value() - 1;
  c.postrun_command = S(command_->text());
  c.postrun_cycle = flag(cycle_);
  // The text fields are parsed straight into the channel through the last argument, unlike the
  // check boxes, which are turned into 0 or 1 first.
  ReadMinutes(S(cycle_time_->text()), decimal_point_, c.postrun_cycle_time);
  ReadField(S(repeat_->text()), decimal_point_, c.postrun_repeat);
  c.ftp_send_data = flag(ftp_data_);
  c.ftp_send_results = flag(ftp_results_);
  c.postrun_email = email_->currentIndex();
  // QC posting has no controls here: confirming switches it off.
  c.postrun_qc_post = 0;
  c.postrun_qc_level = -1;
  c.qc_comment.clear();
}

}  // namespace corv::ui
