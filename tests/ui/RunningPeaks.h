#pragma once
// Peaks that are rebuilt while a window or a modal dialog holds them:
// channel 1 running on the fake driver with three Gaussian peaks already
// acquired, so that a tick a minute later re-integrates it as a real run
// does; and a driver for the modal dialogs a command opens in turn.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "acquisition/RunControl.h"
#include "integration/Reintegrate.h"
#include "method/ReportSettings.h"
#include "platform/Clock.h"
#include "quant/ResultColumn.h"
#include "station/Station.h"
#include "tests/acquisition/FakeDriver.h"
#include "tests/support/TempDir.h"
#include "ui/QtHost.h"

namespace corv::ui::test {

// 10 Hz, one minute of a flat 1 mV baseline with peaks at 0.2, 0.5 and 0.75
// minutes; `scale` multiplies their heights.
inline void WritePeaks(Channel& c, double scale = 1.0) {
  for (int i = 0; i < 600; ++i) c.samples[static_cast<size_t>(i)] = 1000;
  for (const auto& [apex, height] : {std::pair{120, 150000}, {300, 80000}, {450, 100000}})
    for (int i = -40; i <= 40; ++i)
      c.samples[static_cast<size_t>(apex + i)] +=
          static_cast<int32_t>(scale * height * std::exp(-i * i / 72.0));
  c.sample_count = std::max(c.sample_count, 600);
}

// Starts channel 1's run on the fake driver (the station was made with a
// FakeLoader and [Driver] DLLName=fake.so) and stores its first minute.
inline bool StartRunWithPeaks(Station& station) {
  corv::test::FakeState() = {};
  Channel& c = station.channels()[0];
  c.active = 1;
  c.group = 0;
  c.rate_index = 3;
  c.rate_hz = 10;
  c.run_length = 2000;  // room for two minutes: the run goes on
  c.integrate = 1;
  if (!station.InitializeDriver() || !StartGroup(station.acquisition(), 0, true)) return false;
  WritePeaks(c);
  return c.running != 0 && c.capacity >= 1200;
}

// The tick after the next minute of the run: the running channel is
// integrated afresh, which frees its peak records and makes new ones.
inline void TickReintegration(Station& station, FakeClock& clock) {
  clock.Advance(61'000);
  station.Tick();
}

// A station on a temporary installation whose channel 1 runs with its
// first minute integrated: Methane's window holds the first peak, Propane's
// nothing. Questions and warnings are answered Yes and kept.
class RunningStation {
 public:
  RunningStation() {
    corv::test::WriteFileBytes(dir.File("MELDRIX.INI"), "[Driver]\r\nDLLName=fake.so\r\n");
    host.intercept_question = [this](const Question& q) -> std::optional<Answer> {
      messages.push_back(q.text);
      return Answer::Yes;
    };
    station = std::make_unique<Station>(host, clock,
                                        StationOptions{.settings_path = dir.File("MELDRIX.INI"),
                                                       .program_dir = dir.path(),
                                                       .loader = &loader});
    station->method().overall.data_file_path = dir.path();
    Channel& c = channel();
    for (const auto& [name, start, end] :
         {std::tuple{"Methane", 150, 250}, {"Propane", 900, 950}}) {
      ComponentEntry& e = c.components.emplace_back();
      e.name = name;
      e.number = static_cast<int>(c.components.size());
      e.window_start = start;
      e.window_end = end;
    }
    ReportSettings& report = station->method().reports[0];
    report.report_fields = {kColComponent, kColRetention, kColArea};
    report.undetected_components = 1;
    started = StartRunWithPeaks(*station);
    Reintegrate(station->channels(), 0, station->integration());
  }
  ~RunningStation() { station->ShutDown(); }

  Channel& channel() { return station->channels()[0]; }
  ComponentEntry* Component(const char* name) {
    for (ComponentEntry& e : channel().components)
      if (e.name.str() == name) return &e;
    return nullptr;
  }

  corv::test::TempDir dir;
  corv::test::FakeLoader loader;
  QtHost host;
  FakeClock clock{1000};
  std::unique_ptr<Station> station;
  std::vector<std::string> messages;
  bool started = false;
};

// Calls `step` with each modal dialog that comes up (the innermost first)
// until it returns true, while the code under test sits in exec().
class ModalDriver {
 public:
  explicit ModalDriver(std::function<bool(QDialog&)> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog != nullptr && step_(*dialog)) timer_.stop();
    });
    timer_.start(0);
  }

 private:
  std::function<bool(QDialog&)> step_;
  QTimer timer_;
};

}  // namespace corv::ui::test
