#pragma once
// What the channel and overall settings dialogs share: the doors to the
// dialogs other parts of the program own, the process-wide flag that says a
// change needs the hardware initialised again, and small helpers.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>
#include <string>

#include "core/Messages.h"
#include "ui/DialogRegistry.h"

namespace corv::ui {

// The per-channel dialogs the Channels dialog opens but does not own.
enum RecordDialog : int {
  kTemperatureDialog = 0,
  kEventsDialog = 1,
  kIntegrationDialog = 2,
  kComponentsDialog = 3,
  kPostrunDialog = 4,
  kCommentsDialog = 5,
};

struct SettingsDialogOptions {
  // Opens dialog `which` (RecordDialog) for channel 0..5; true when
  // confirmed. Unset: the buttons that would open one are disabled.
  std::function<bool(int which, int channel)> open_record_dialog;
  // The e-mail settings dialog; unset disables its button.
  std::function<bool()> open_email_dialog;
  // The periodic save period in minutes (kept in memory only) and setting
  // it, which restarts its timer.
  std::function<double()> autosave_minutes;
  std::function<void(double)> set_autosave_minutes;
  // Where the Arduino search reads the USB serial devices.
  std::string sysfs_root = "/sys";
};

SettingsDialogOptions& SettingsOptions();

// Set by the changes that need the acquisition hardware initialised again;
// cleared when the details or overall dialog opens.
bool& HardwareSettingsChanged();

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
inline QString T(int number) {
  return Q(LookupString(number));
}
inline std::string S(const QString& s) {
  return s.toStdString();
}

// A control with its number for tooltips (and tests).
template <typename W>
W* Numbered(W* widget, int id) {
  widget->setProperty(kControlIdProperty, id);
  widget->setObjectName(QString("c%1").arg(id));
  return widget;
}

}  // namespace corv::ui
