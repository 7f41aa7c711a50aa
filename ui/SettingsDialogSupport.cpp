/*
 * Holds the settings dialogs' shared state in function-local statics, created on first use.
 */
#include "ui/SettingsDialogSupport.h"

namespace corv::ui {

SettingsDialogOptions& SettingsOptions() {
  static SettingsDialogOptions options;
  return options;
}

bool& HardwareSettingsChanged() {
  static bool changed = false;
  return changed;
}

}  // namespace corv::ui
