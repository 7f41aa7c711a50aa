#pragma once
// The Autosampler command (1302): opens the queue window, or closes it when
// it is open; the menu item is ticked while it is open.

#include <string>
#include <string_view>

namespace corv {
class Station;
}

namespace corv::ui {

class AutosamplerWindow;
class MainWindow;

inline constexpr int kAutosamplerCommand = 1302;
// The window's key in the permissions file's denied lists.
inline constexpr std::string_view kAutosamplerWindowKey = "Autosampler";

// Carries out `id` when it is the Autosampler command; false otherwise.
bool RunAutosamplerCommand(MainWindow& window, Station& station, int id);

// The command-line start: the window opened (when it is not), the queue
// file loaded into it and the queue started. False, with nothing opened or
// started, when the user may not open the window.
bool StartQueueInWindow(MainWindow& window, Station& station, const std::string& queue_file);

}  // namespace corv::ui
