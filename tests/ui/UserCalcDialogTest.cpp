/*
 * Drives the dialog that edits a component's calculation expressions, through its fields and
 * status labels. A status follows its field as the text changes, but the component changes only
 * when Edit() is accepted. Edit() runs until the dialog is closed, so the tests queue their typing
 * and the closing on a zero timer before calling it. The second test types real keys to follow the
 * focus between a field and its pop-up list.
 */
#include "ui/UserCalcDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include "core/Messages.h"
#include "method/ReportSettings.h"
#include "quant/ResultColumn.h"

namespace corv::ui {
namespace {

TEST(UserCalcDialogTest, ShowsEachCheckLiveAndStoresOnOk) {
  ComponentEntry c;
  c.calc_expr[0] = "[Area] * 2";
  c.calc_expr[1] = "min(1 2)";
  c.text_calc_expr[0] = "5";
  ReportSettings report;
  // A column title from the report replaces the default label, so the second field reads "Ratio"
  // instead of Calc2.
  report.column_titles[kColCalc1 + 1] = "Ratio";
  const auto labels = UserCalcLabels(&report, false);
  EXPECT_EQ(labels[0], "Calc1");
  EXPECT_EQ(labels[1], "Ratio");
  EXPECT_EQ(labels[9], "TextCalc2");

  UserCalcDialog dialog(c, labels);
  EXPECT_EQ(dialog.status(0)->text(), "OK");
  // Positions count from zero: in "min(1 2)" the 2, where the comma was due, is at 6.
  EXPECT_EQ(dialog.status(1)->text(), "Expecting comma at position 6");
  EXPECT_EQ(dialog.status(2)->text(), "");
  // Fields 0 to 7 hold the numeric expressions and the text expressions start at 8, so this is the
  // "5" set above.
  EXPECT_EQ(dialog.status(8)->text(), "Must be text at position 0");
  dialog.field(2)->setText("1 +");
  // CORV_SCREENSHOTS=DIR keeps a picture of the dialog, in the language of
  // the environment, for a look by eye.
  if (const char* dir = std::getenv("CORV_SCREENSHOTS")) {
    SetLanguage(LanguageFromEnvironment());
    UserCalcDialog shown(c, labels);
    shown.field(2)->setText("1 +");
    shown.show();
    shown.grab().save(QString(dir) + "/UserCalc.png");
    SetLanguage(Language::English);
  }
  EXPECT_EQ(dialog.status(2)->text(), "Unrecognized content after operator at position 3");

  QTimer::singleShot(0, &dialog, [&] {
    dialog.field(1)->setText("max(1, 2)");
    dialog.accept();
  });
  ASSERT_TRUE(dialog.Edit(c));
  EXPECT_EQ(c.calc_expr[1].str(), "max(1, 2)");
  // A failed check does not block OK: the unfinished "1 +" is stored as typed.
  EXPECT_EQ(c.calc_expr[2].str(), "1 +");

  UserCalcDialog cancelled(c, labels);
  QTimer::singleShot(0, &cancelled, [&] {
    cancelled.field(0)->setText("7");
    cancelled.reject();
  });
  EXPECT_FALSE(cancelled.Edit(c));
  EXPECT_EQ(c.calc_expr[0].str(), "[Area] * 2");
}

// "[" opens the field list in place of the bracket; Enter inserts the
// chosen name in brackets at the caret, Escape inserts nothing.
TEST(UserCalcDialogTest, BracketOpensTheFieldList) {
  ComponentEntry c;
  UserCalcDialog dialog(c, UserCalcLabels(nullptr, false));
  dialog.show();
  QLineEdit* edit = dialog.field(0);
  edit->setFocus();
  QTest::keyClicks(edit, "2*");
  QTest::keyClick(edit, '[');
  QListWidget* list = dialog.field_list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objectName(), "FieldList");
  EXPECT_EQ(list->count(), 64);
  EXPECT_EQ(list->geometry(), QRect(50, 50, 150, 300));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(dialog.field_list(), nullptr);
  EXPECT_EQ(edit->text(), "2*[Retention]");
  EXPECT_EQ(dialog.status(0)->text(), "OK");

  QTest::keyClick(edit, '[');
  ASSERT_NE(dialog.field_list(), nullptr);
  QTest::keyClick(dialog.field_list(), Qt::Key_Escape);
  EXPECT_EQ(dialog.field_list(), nullptr);
  // Escape must stop at the list; reaching the dialog, it would close that as well.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(edit->text(), "2*[Retention]");
}

}  // namespace
}  // namespace corv::ui
