#pragma once
// A desktop program on a temporary installation with the fake driver, its
// questions answered by the test.

#include <QApplication>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "station/Station.h"
#include "tests/acquisition/FakeDriver.h"
#include "tests/support/TempDir.h"
#include "ui/DesktopProgram.h"
#include "ui/MainWindow.h"
#include "ui/QtHost.h"

namespace corv::ui::test {

inline std::string TwoChannelMethod(int port = 3) {
  return "<TYPE>=CONTROL\r\n<CHANNEL 1 ACTIVE>=1\r\n<CHANNEL 1 RATE>=10Hz\r\n"
         "<CHANNEL 1 TIME>=100\r\n<CHANNEL 1 DISPLAY>=1\r\n<CHANNEL 1 PORT>=" +
         std::to_string(port) +
         "\r\n<CHANNEL 2 ACTIVE>=1\r\n<CHANNEL 2 TRIGGER GROUP>=2\r\n<CHANNEL 2 TIME>=100\r\n";
}

// Channel 1 at 1 Hz with three minutes of a flat 1 mV baseline and one
// Gaussian peak at the first minute.
inline void StorePeakAtOneMinute(Station& station) {
  Channel& c = station.channels()[0];
  c.rate_hz = 1;
  c.integrate = 1;
  station.channels().AllocateSampleBuffer(c, 180, station.host());
  for (int i = 0; i < 180; ++i) {
    const double d = (i - 60) / 5.0;
    c.samples[static_cast<size_t>(i)] = 1000 + static_cast<Sample>(30000 * std::exp(-d * d / 2));
  }
  c.sample_count = 180;
}

// Ethane, component 1, with its window around the first minute.
inline ComponentEntry EthaneAtOneMinute() {
  ComponentEntry ethane;
  ethane.number = 1;
  ethane.name = "Ethane";
  ethane.window_start = 900;
  ethane.window_end = 1100;
  return ethane;
}

class DesktopFixture {
 public:
  explicit DesktopFixture(std::vector<std::string> words = {}, std::string ini = {}) {
    corv::test::FakeState() = {};
    corv::test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Driver]\r\nDLLName=fake.so\r\n" + ini);
    corv::test::WriteFileBytes(dir.File("DEFAULT.CON"), TwoChannelMethod());
    if (words.empty()) words = {dir.File("DEFAULT.CON")};
    host.intercept_question = [this](const Question& q) -> std::optional<Answer> {
      questions.push_back(q);
      return answer;
    };
    host.intercept_notice = [this](const std::string& text, int) -> std::optional<Answer> {
      notices.push_back(text);
      return Answer::Ok;
    };
    DesktopOptions options;
    options.words = words;
    options.program_dir = dir.path();
    options.settings_path = dir.File("MELDRIX.INI");
    options.loader = &loader;
    program = std::make_unique<DesktopProgram>(host, clock, options);
    // The FIFOs of each test stay in its own folder.
    program->seams().create_pipes = [this] { program->station().pipes().Open(dir.File("run")); };
  }
  ~DesktopFixture() {
    if (program && program->window()) program->window()->hide();
  }

  corv::test::TempDir dir;
  corv::test::FakeLoader loader;
  QtHost host;
  SteadyClock clock;
  // Declared after the loader, host and clock it is given, so it is destroyed before them.
  std::unique_ptr<DesktopProgram> program;
  std::vector<Question> questions;
  std::vector<std::string> notices;
  // Read when a question arrives, so a test may change it between steps.
  Answer answer = Answer::No;
};

}  // namespace corv::ui::test
