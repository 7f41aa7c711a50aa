#pragma once
// The pictures of the tool-bar buttons and the program icon, drawn here so
// that the program ships no picture files of its own apart from its desktop
// icon.

#include <QIcon>

namespace corv::ui {

// The picture of a command's tool-bar button (a null icon for none).
QIcon CommandIcon(int command);

// Run-status pictures: 0 no channel acquiring, 1 acquiring but not
// running, 2 running. `group` 0..3 is written on the button.
QIcon RunStatusIcon(int group, int state);

QIcon ProgramIcon();

// The FTP queue icon of the notification area: an arrow going up out of a tray.
QIcon FtpQueueIcon();

}  // namespace corv::ui
