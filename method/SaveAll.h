#pragma once
// Save all: every channel's chromatogram, program, event and component file,
// then the control file, with the installation's pause between files.

#include <functional>
#include <string>

#include "core/ChromatogramFile.h"
#include "method/ControlFile.h"

namespace corv {

struct SaveAllContext {
  ChromatogramContext& chromatograms;
  ControlFileContext& method;
  // Writes the channel's component table to `path` (the component files
  // live above this layer). Unset: component files are not written.
  std::function<bool(const Channel& channel, const std::string& path)> write_components;
  // Waits `ms` milliseconds between files ([File] SaveAllDelay).
  std::function<void(int ms)> pause;
};

// Saves everything under its own name: data files as they are named (or in
// `folder` when one is given), the others in the data directory (or in
// `folder`). Returns false when any file failed; every failure has been shown
// and the files after it are still written.
bool SaveAll(SaveAllContext& ctx, const std::string& folder = {});

// Save all into the folder the user picked.
inline bool SaveAllToFolder(SaveAllContext& ctx, const std::string& folder) {
  return SaveAll(ctx, folder);
}

}  // namespace corv
