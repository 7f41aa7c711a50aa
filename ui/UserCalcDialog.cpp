/*
 * Builds and runs the dialog that edits a component's calculation expressions, one grid row per
 * expression with label, edit field and check result. A single index i runs through everything:
 * numeric expressions come first, text expressions after them, and the helpers at the top map i to
 * the result column and to the stored text. The constructor copies the texts into the fields,
 * UpdateStatus rechecks a field on each change, and Edit writes the fields back after OK. The
 * event filter, installed on the fields and on the pop-up list of names, opens and closes that
 * list.
 */
#include "ui/UserCalcDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/Messages.h"
#include "method/ReportSettings.h"
#include "quant/ResultColumn.h"
#include "tools/UserCalc.h"
#include "ui/DialogRegistry.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

constexpr int kTitleText = 19600;  // "User calculations"

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Maps a field index to its result column. With eight numeric expressions, i = 7 gives kColCalc1 +
// 7, while i = 8 gives kColTextCalc1 + 0 and i = 9 gives kColTextCalc1 + 1.
int ColumnOf(int i) {
  return i < kCalcExpressions ? kColCalc1 + i : kColTextCalc1 + i - kCalcExpressions;
}

bool IsText(int i) {
  return i >= kCalcExpressions;
}

// The component's stored text for field i.
std::string StoredText(const ComponentEntry& c, int i) {
  return IsText(i) ? c.text_calc_expr[static_cast<size_t>(i - kCalcExpressions)].str()
                   : c.calc_expr[static_cast<size_t>(i)].str();
}

}  // namespace

// Passes the report's own title for the column to ColumnHeading, or an empty one when `report` is
// null. Titles are indexed by the column's own number, not by the field index.
std::array<std::string, kUserCalcFields> UserCalcLabels(const ReportSettings* report,
                                                        bool gradient_program) {
  std::array<std::string, kUserCalcFields> labels;
  for (int i = 0; i < kUserCalcFields; ++i) {
    const ResultColumn& column = ResultColumns()[static_cast<size_t>(ColumnOf(i))];
    const std::string_view title =
        report != nullptr
            ? std::string_view(report->column_titles[static_cast<size_t>(column.number)])
            : std::string_view();
    labels[static_cast<size_t>(i)] = std::string(ColumnHeading(column, gradient_program, title));
  }
  return labels;
}

UserCalcDialog::UserCalcDialog(const ComponentEntry& component,
                               const std::array<std::string, kUserCalcFields>& labels,
                               QWidget* parent)
    : QDialog(parent) {
  // Registered here because the title's number is private to this file; it must come before the
  // lookup on the next line.
  RegisterTexts({{kTitleText, "User calculations", "用户计算"}});
  setWindowTitle(Q(LookupString(kTitleText)));
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kUserCalcFields; ++i) {
    auto* label = new QLabel(Q(labels[static_cast<size_t>(i)]), this);
    auto* edit = new QLineEdit(this);
    auto* status = new QLabel(this);
    // The component file keeps 500 characters of each expression.
    edit->setMaxLength(500);
    edit->setMinimumWidth(420);
    // Object names count from 1 and control numbers from 0: the first field is "calc1" with number
    // 1000, and its status label has 1100.
    edit->setObjectName(QString("calc%1").arg(i + 1));
    edit->setProperty(kControlIdProperty, 1000 + i);
    status->setProperty(kControlIdProperty, 1100 + i);
    // Room for the longest check text.
    status->setMinimumWidth(
        status->fontMetrics().horizontalAdvance(Q(CheckNumericCalc("1+")) + QString("00")));
    label->setBuddy(edit);
    edit->installEventFilter(this);
    grid->addWidget(label, i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(status, i, 2);
    // Both pointers must be stored before UpdateStatus(i) runs, since it reads the field and
    // writes the label through these arrays.
    fields_[static_cast<size_t>(i)] = edit;
    status_[static_cast<size_t>(i)] = status;
    edit->setText(Q(StoredText(component, i)));
    // Connected after the stored text is set, so filling the field does not trigger the check; the
    // direct call below gives the first result instead.
    connect(edit, &QLineEdit::textChanged, this, [this, i] { UpdateStatus(i); });
    UpdateStatus(i);
  }
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Q(LookupString(text::kOk)), QDialogButtonBox::AcceptRole);
  QPushButton* cancel =
      buttons->addButton(Q(LookupString(text::kCancel)), QDialogButtonBox::RejectRole);
  ok->setProperty(kControlIdProperty, 1);
  cancel->setProperty(kControlIdProperty, 2);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The field rows take 0 to kUserCalcFields - 1, so the buttons go in the next row, across all
  // three columns.
  grid->addWidget(buttons, kUserCalcFields, 0, 1, 3);
}

void UserCalcDialog::UpdateStatus(int i) {
  const std::string text = fields_[static_cast<size_t>(i)]->text().toStdString();
  status_[static_cast<size_t>(i)]->setText(
      Q(IsText(i) ? CheckTextCalc(text) : CheckNumericCalc(text)));
}

// A cancelled dialog returns false with `component` untouched. After OK all fields are written
// back, changed or not, and the check results play no part in that.
bool UserCalcDialog::Edit(ComponentEntry& component) {
  if (ExecDialog(this, "UserCalc") != QDialog::Accepted) return false;
  for (int i = 0; i < kUserCalcFields; ++i) {
    const std::string text = fields_[static_cast<size_t>(i)]->text().toStdString();
    if (IsText(i))
      component.text_calc_expr[static_cast<size_t>(i - kCalcExpressions)] = text;
    else
      component.calc_expr[static_cast<size_t>(i)] = text;
  }
  return true;
}

// The list is a child of the dialog but not in its grid, so it floats over the fields. `edit` is
// remembered as the one that receives the chosen name.
void UserCalcDialog::OpenFieldList(QLineEdit* edit) {
  if (list_ != nullptr) return;
  list_owner_ = edit;
  list_ = new QListWidget(this);
  list_->setObjectName("FieldList");
  for (const CalcField& f : CalcFields()) list_->addItem(Q(f.name));
  // With the first name selected from the start, Enter works at once.
  list_->setCurrentRow(0);
  // QRect counts both corner points as inside, so this is 150 wide and 300 high.
  list_->setGeometry(QRect(QPoint(50, 50), QPoint(199, 349)));
  list_->installEventFilter(this);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { CloseFieldList(true); });
  list_->show();
  list_->raise();
  list_->setFocus();
  // Clicks elsewhere in the program are ignored while the list is open.
  list_->grabMouse();
}

void UserCalcDialog::CloseFieldList(bool insert) {
  if (list_ == nullptr) return;
  QListWidget* list = list_;
  QLineEdit* edit = list_owner_;
  // Both members are cleared before anything else happens, so a further call during closing stops
  // at the null check above.
  list_ = nullptr;
  list_owner_ = nullptr;
  list->releaseMouse();
  if (insert && list->currentItem() != nullptr)
    edit->insert("[" + list->currentItem()->text() + "]");  // replaces any selection
  list->hide();
  // Closing is started from the list's own key event or double-click signal, so the list must
  // outlive this call; deletion waits for the event loop.
  list->deleteLater();
  edit->setFocus();
}

bool UserCalcDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == list_) {
      // Enter and Escape are consumed here. Passed on, they could reach the dialog, where Enter
      // presses the default OK button and Escape cancels all edits.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        CloseFieldList(true);
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        CloseFieldList(false);
        return true;
      }
    } else if (key->text() == "[") {
      // The typed character is compared, not the key, so "[" is recognised on any keyboard layout.
      // Returning true keeps the bracket out of the field: CloseFieldList inserts "[name]" whole,
      // or nothing after Escape.
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        OpenFieldList(edit);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace corv::ui
