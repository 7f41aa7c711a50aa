/*
 * Writes the files of every channel in turn and then the control file, reporting whether all
 * writes succeeded. SaveAll creates one Saver per call, which fixes the folder, data directory and
 * delay for the whole pass. Each write's result goes through Note, which gathers the overall
 * result and makes the pause, so a failure does not stop later files.
 */
#include "method/SaveAll.h"

#include "core/Paths.h"
#include "method/EventFile.h"
#include "method/ProgramFile.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"

namespace corv {

namespace {

// The save-all folder, when one is chosen, takes every file under its own name.
std::string Target(const std::string& dir, const std::string& name, const std::string& folder) {
  return ToNativePath(JoinPath(dir, name, folder));
}

class Saver {
 public:
  Saver(SaveAllContext& ctx, const std::string& folder)
      : ctx_(ctx),
        folder_(folder),
        data_dir_(ctx.method.method.overall.data_file_path.str()),
        delay_(ctx.method.settings ? ctx.method.settings->Read(settings::kFileSaveAllDelay) : 0) {}

  void Channel(int index) {
    // The type needs its namespace here because this method's own name hides it.
    corv::Channel& c = ctx_.chromatograms.channels[index];
    Host& host = ctx_.chromatograms.host;
    if (!c.data_file.empty() && c.capacity > 0) {
      // The directory is left empty because a data file's name is used as it stands, whereas the
      // other files are placed in the data directory.
      const std::string path = Target("", c.data_file.str(), folder_);
      host.Trace("Saving data file " + path + " (channel " + std::to_string(index + 1) + ")...");
      Note(WriteChromatogram(ctx_.chromatograms, index, path, false, false) == 1);
      host.Trace("..saved");
    }
    if (!c.temp_file.empty())
      Note(WriteProgramFile(c, Target(data_dir_, c.temp_file.str(), folder_), host));
    if (!c.event_file.empty())
      Note(WriteEventFile(c, Target(data_dir_, c.event_file.str(), folder_), host));
    if (!c.component_file.empty() && ctx_.write_components)
      Note(ctx_.write_components(c, Target(data_dir_, c.component_file.str(), folder_)));
  }

  void ControlFile() {
    const std::string& name = ctx_.method.method.current_control_file;
    // Without a current control file there is nothing to write, and the overall result is
    // unaffected.
    if (name.empty()) return;
    const std::string path = Target(data_dir_, name, folder_);
    Host& host = ctx_.chromatograms.host;
    host.Trace("Saving control file " + path + "...");
    Note(SaveControlFile(ctx_.method, path));
    host.Trace("..saved");
  }

  bool ok() const { return ok_; }

 private:
  void Note(bool written) {
    // One failure keeps the result false. The write has already happened when this runs, so no
    // file is skipped.
    ok_ = ok_ && written;
    if (delay_ > 0 && ctx_.pause) ctx_.pause(delay_);
  }

  SaveAllContext& ctx_;
  std::string folder_;
  std::string data_dir_;
  int delay_;
  bool ok_ = true;
};

}  // namespace

bool SaveAll(SaveAllContext& ctx, const std::string& folder) {
  Host& host = ctx.chromatograms.host;
  host.Trace("Starting Save_all()");
  Saver saver(ctx, folder);
  for (int k = 0; k < kChannelCount; ++k) saver.Channel(k);
  saver.ControlFile();
  host.Trace("Save_all() completed");
  return saver.ok();
}

}  // namespace corv
