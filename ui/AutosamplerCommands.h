#pragma once
// The Autosampler command (1302): opens the queue window, or closes it when
// it is open; the menu item is ticked while it is open.

#include <string>

namespace corv {
class Station;
}

namespace corv::ui {

class AutosamplerWindow;
class MainWindow;

inline constexpr int kAutosamplerCommand = 1302;

// Carries out `id` when it is the Autosampler command; false otherwise.
bool RunAutosamplerCommand(MainWindow& window, Station& station, int id);

// The command-line start: the window opened (when it is not), the queue
// file loaded into it and the queue started.
bool StartQueueInWindow(MainWindow& window, Station& station, const std::string& queue_file);

}  // namespace corv::ui
