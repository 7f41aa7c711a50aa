/*
 * Builds default settings from the member initialisers; a null settings file is allowed and leaves
 * save_thumbnails at 1.
 */
#include "method/OverallSettings.h"

#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"

namespace corv {

OverallSettings DefaultOverallSettings(const SettingsFile* settings) {
  OverallSettings overall;
  if (settings != nullptr) overall.save_thumbnails = settings->Read(settings::kFileThumbnail);
  return overall;
}

}  // namespace corv
