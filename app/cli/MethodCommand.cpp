// method: load a control file with the per-channel files it names, print its
// settings, and optionally save it again.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliSession.h"
#include "app/cli/RecordJson.h"
#include "core/FileIdentity.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "method/ControlFile.h"
#include "method/CredentialStore.h"
#include "method/Program.h"
#include "method/SettingsLocation.h"

namespace corv::cli {

namespace {

// Start, end and rate are held in hundredths, so a start_value of 1250 is printed as 12.5;
// dividing by 100.0 rather than 100 keeps the fraction. The hold and ramp times go out unscaled. A
// channel without segments gives an empty array, not null.
nlohmann::ordered_json ProgramJson(const Channel& c) {
  nlohmann::ordered_json segments = nlohmann::ordered_json::array();
  for (const ProgramSegment& s : c.program) {
    segments.push_back({{"start", s.start_value / 100.0},
                        {"hold_mm", s.hold_time},
                        {"rate_per_min", s.ramp_rate / 100.0},
                        {"end", s.end_value / 100.0},
                        {"ramp_mm", s.ramp_time}});
  }
  return segments;
}

// The channel number is one-based, as --channel takes it. File names appear as the channel holds
// them, without the data folder, and events and components are given as counts while the program
// is written out in full.
nlohmann::ordered_json ChannelFilesJson(const Channel& c) {
  return {{"channel", c.index + 1},
          {"active", c.active},
          {"temp_file", c.temp_file.str()},
          {"program_in_use", c.program_in_use},
          {"program_total_mm", ProgramTotalTime(c)},
          {"program", ProgramJson(c)},
          {"event_file", c.event_file.str()},
          {"events", c.events.size()},
          {"component_file", c.component_file.str()},
          {"components", c.components.size()}};
}

// The files a load read: the control file and the per-channel files it names.
std::vector<std::string> MethodInputs(const ControlFileContext& ctx, const std::string& path) {
  std::vector<std::string> inputs = {path};
  // The folder and the names below come from the loaded method, so the list can be built only
  // after LoadControlFile has filled ctx. Channels that name the same file add it more than once,
  // which costs only a repeated comparison.
  const std::string data_dir = ctx.method.overall.data_file_path.str();
  for (const Channel& c : ctx.channels) {
    for (const std::string& name : {c.temp_file.str(), c.event_file.str(), c.component_file.str()})
      if (!name.empty()) inputs.push_back(JoinPath(data_dir, name));
  }
  return inputs;
}

// Saving is never done over a file the method was read from.
bool SavesOverAnInput(const ControlFileContext& ctx, const std::string& path,
                      const std::string& save, std::ostream& err) {
  // The control file itself is first in the list, so saving back to the path just loaded is
  // refused too. The first match is reported and ends the search; true tells the caller not to
  // save.
  for (const std::string& input : MethodInputs(ctx, path)) {
    if (!SameFile(ToNativePath(save), ToNativePath(input))) continue;
    err << "corvantile-cli method: " << save << " would be written over the input " << input
        << "\n";
    return true;
  }
  return false;
}

void PrintText(const ControlFileContext& ctx, std::ostream& out) {
  for (const auto& [key, value] : ControlFileSettings(ctx)) out << key << ": " << value << "\n";
  for (const Channel& c : ctx.channels) {
    out << "channel " << c.index + 1 << ": program " << c.program.size() << " segment(s), "
        << ProgramTotalTime(c) << " mm; events " << c.events.size() << "; components "
        << c.components.size() << "\n";
  }
}

nlohmann::ordered_json MethodJson(const ControlFileContext& ctx, const std::string& path) {
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  // The ordered object keeps the settings in the order ControlFileSettings gives them. Should a
  // key come twice, the later value replaces the earlier one here, while PrintText would show
  // both.
  for (const auto& [key, value] : ControlFileSettings(ctx)) settings[key] = value;
  nlohmann::ordered_json channels = nlohmann::ordered_json::array();
  for (const Channel& c : ctx.channels) channels.push_back(ChannelFilesJson(c));
  return {{"control_file", path}, {"settings", settings}, {"channels", channels}};
}

}  // namespace

int RunMethod(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 1) throw UsageError{"expected one control file"};
  CliSession session(err, args.settings_file);
  FileCredentialStore credentials(FileCredentialStore::DefaultPath());
  ControlFile method;
  method.overall = DefaultOverallSettings(&session.settings());
  // ctx keeps pointers to the session's settings and to the credential store, so both are declared
  // before it and must outlive it.
  ControlFileContext ctx{session.channels(),  method,       session.host(),
                         &session.settings(), &credentials, ExecutableDirectory()};
  ctx.user_logged_in = session.logins().logins_in_force();
  // The login state, the component reader and the folder for channel files are all put into ctx
  // before LoadControlFile, which works from this context.
  session.InstallComponentReader(ctx);

  const std::string& path = args.positional[0];
  ctx.channel_files_dir = ControlFileFolder(path);
  if (!LoadControlFile(ctx, path)) return 1;
  const auto save = args.Option("save");
  // The order matters: the check needs the names the load has filled in, and it stands left of the
  // || so that a refused path never reaches SaveControlFile. Both run before anything is printed,
  // so a failed save leaves standard output empty and the command returns 1.
  if (save && (SavesOverAnInput(ctx, path, *save, err) || !SaveControlFile(ctx, *save))) return 1;

  if (!args.json) {
    PrintText(ctx, out);
    if (save) out << "saved: " << *save << "\n";
    return 0;
  }
  nlohmann::ordered_json doc = MethodJson(ctx, path);
  // Reached only once the save has succeeded, so a script can take the presence of this key as
  // proof of it.
  if (save) doc["saved"] = *save;
  out << JsonText(doc) << "\n";
  return 0;
}

}  // namespace corv::cli
