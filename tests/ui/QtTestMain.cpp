// The user-interface tests run on Qt's offscreen platform: no display needed.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/UiTexts.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  corv::ui::RegisterUiTexts();
  return RUN_ALL_TESTS();
}
