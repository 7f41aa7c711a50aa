// The OpenGL drawing tests need a display with OpenGL: ctest runs them under
// xvfb-run (Mesa's software renderer). Without a context they fail.

#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
