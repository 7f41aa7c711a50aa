#pragma once
// The dialogs that edit one channel's method records in place: integration
// parameters, the event table, the temperature, pressure or gradient
// program, the post-run actions and the run comments. Each ends with the
// re-integration or results pass its change needs. The channels dialog, the
// chromatogram view's menu and the main window's commands call these.

#include <functional>
#include <string>

class QWidget;

namespace corv {
class Station;
}

namespace corv::ui {

// Integration parameters ("Integration"). On OK the values are stored and the
// channel's results are rebuilt. True when confirmed.
bool EditIntegration(QWidget* parent, Station& station, int channel);

// The event table ("Events", with "Event", "EventDescription" and
// "EventShift"). When the table changed, the channel is integrated again with
// the new events. True when anything changed.
bool EditEvents(QWidget* parent, Station& station, int channel);

// The temperature, pressure or gradient program ("Temperature", with
// "TemperatureSegment"), by the channel's `temperature_type`. When the program
// changed, the channel's results are rebuilt. True when anything changed.
bool EditProgram(QWidget* parent, Station& station, int channel);

// The post-run actions ("Postrun"). True when confirmed.
bool EditPostrun(QWidget* parent, Station& station, int channel);

// The run comments ("Comments", the channel's `conditions`). True when confirmed.
bool EditComments(QWidget* parent, Station& station, int channel);

// A file the record dialogs ask for (event, program and sound files).
struct FileRequest {
  bool save = false;
  std::string title;
  std::string filter;     // "Event files(*.EVT)"
  std::string extension;  // "EVT"
  std::string dir;
  std::string proposed;
};
// Asks for a file; empty when cancelled. Tests replace it.
using FileAsker = std::function<std::string(QWidget* parent, const FileRequest& request)>;
FileAsker& RecordFileAsker();
// Asks through RecordFileAsker, or Qt's file dialog when none is set.
std::string AskRecordFile(QWidget* parent, const FileRequest& request);

}  // namespace corv::ui
