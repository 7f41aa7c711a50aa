// The desktop program's serial outputs on real pseudo-terminal pairs: the
// autosampler port opens at start-up, the main window's 20-second timer
// sends the WITS keep-alive, and exit closes both ports.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "tests/support/PtyPair.h"
#include "tests/ui/UiFixture.h"

namespace corv::ui::test {
namespace {

TEST(SerialOutputsUiTest, StartUpOpensTheAutosamplerAndTheTimerSendsTheKeepAlive) {
  corv::test::PtyPair autosampler, wits;
  DesktopFixture f({}, "[Serial]\r\nCOM5=" + wits.path + "\r\nCOM6=" + autosampler.path + "\r\n");
  corv::test::WriteFileBytes(f.dir.File("DEFAULT.CON"),
                             TwoChannelMethod() + "<WITS PORT>=5\r\n<AUTOSAMPLER PORT>=6\r\n");
  ASSERT_TRUE(f.program->Start());
  Station& s = f.program->station();
  EXPECT_EQ(s.autosampler_link().open_port(), 6);
  // The WITS port opens with the first send, not before.
  EXPECT_FALSE(s.wits().is_open());

  // The 20-second timer, hurried along.
  QTimer* housekeeping = nullptr;
  for (QTimer* t : f.program->window()->findChildren<QTimer*>())
    if (t->interval() == MainWindow::kHousekeepingMs) housekeeping = t;
  ASSERT_NE(housekeeping, nullptr);
  housekeeping->setInterval(1);
  std::string got;
  (void)QTest::qWaitFor(
      [&] {
        got += wits.Read(0);
        return got.size() >= 19;
      },
      5000);
  housekeeping->stop();
  got += wits.Read();
  ASSERT_GE(got.size(), 19u);
  EXPECT_EQ(got.substr(0, 19), "&&\r\n0111-9999\r\n!!\r\n");
  EXPECT_EQ(got.size() % 19, 0u);

  f.program->Exit();
  EXPECT_FALSE(s.wits().is_open());
  EXPECT_EQ(s.autosampler_link().open_port(), 0);
  EXPECT_TRUE(f.notices.empty());
}

}  // namespace
}  // namespace corv::ui::test
