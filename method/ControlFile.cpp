/*
 * Loads and saves the method's control file, a tagged list of keys and values, by sending a reader
 * or a writer through the same key visitors in the same order. A load parses the file into a list,
 * fills the method and the selected channels from it, then reads the per-channel files and sets
 * the active flags. A selection short of all channels leaves the overall, print and color settings
 * alone. A save writes the keys, stores the passwords met on the way and only then commits the
 * file. The settings listing reuses the save's walk with masking on.
 */
#include "method/ControlFile.h"

#include <cerrno>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "core/Text.h"
#include "method/ControlFileKeys.h"
#include "method/ControlKeyReader.h"
#include "method/ControlKeyWriter.h"
#include "method/CredentialStore.h"
#include "method/EventFile.h"
#include "method/EventTable.h"
#include "method/ProgramFile.h"
#include "method/SettingsFile.h"
#include "method/SettingsKeys.h"
#include "platform/Host.h"

namespace corv {

using namespace control_keys;

namespace {

// The match is exact: with five of the six channels selected the load counts as partial.
bool AllChannels(const ChannelSelection& channels) {
  return channels == kAllChannels;
}

// Opens `path` and reads its tagged block; false after the notice.
bool OpenControlFile(InputFile& file, TaggedList& list, const std::string& path,
                     bool report_missing, Host& host) {
  if (!file.Open(ToNativePath(path), true)) {
    // A file that is there but cannot be read is always worth a word.
    if (report_missing || file.error() != ENOENT)
      ReportOpenError(host, file.error(), path,
                      Message(msg::kFileNotFound, {std::string_view(path)}));
    return false;
  }
  return ReadTaggedHeader(file, path, kControlFileType, false, list, host) == kTaggedRead;
}

ControlKeyReader::Environment ReaderEnvironment(const ControlFileContext& ctx,
                                                ControlKeyReader::Mode mode) {
  return {mode, ctx.program_dir, ctx.credentials, ctx.user_logged_in};
}

// Every key the selection covers, in file order.
void ReadKeys(ControlFileContext& ctx, ControlKeyReader& reader, const ChannelSelection& channels) {
  const bool whole = AllChannels(channels);
  if (whole) VisitOverallKeys(ctx.method.overall, reader);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (channels[static_cast<size_t>(ch)]) VisitChannelKeys(ctx.channels[ch], ch, reader);
  }
  if (whole) VisitPrintKeys(ctx.method.overall, reader);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (channels[static_cast<size_t>(ch)])
      VisitReportKeys(ctx.method.reports[static_cast<size_t>(ch)], ch, reader);
  }
  if (whole) VisitColorKeys(ctx.method.overall, reader);
  reader.ResolvePasswords();
}

void DeriveBoardModelWhenMissing(ControlFileContext& ctx) {
  OverallSettings& overall = ctx.method.overall;
  // A value below 1 counts as not given. The model name then comes from the settings store, or
  // from that key's default when there is no store, and channel 0's port decides if the name is
  // not recognised.
  if (overall.board_model >= 1) return;
  const std::string model = ctx.settings != nullptr
                                ? ctx.settings->Read(settings::kOstrandModel)
                                : std::string(settings::kOstrandModel.default_value);
  overall.board_model = DeriveBoardModel(model, ctx.channels[0].port_number);
}

// Where the per-channel files are read from: the data directory, taken from
// channel_files_dir when it is relative.
std::string DataDirectory(const ControlFileContext& ctx) {
  const std::string data = ctx.method.overall.data_file_path.str();
  // With no channel_files_dir a relative data path is returned unchanged. An empty data path means
  // channel_files_dir itself.
  if (ctx.channel_files_dir.empty() || IsAbsolutePath(data)) return data;
  return data.empty() ? ctx.channel_files_dir : JoinPath(ctx.channel_files_dir, data);
}

// Without a file name, a read hook or a successful read, the channel's components are cleared.
// Otherwise those of the method loaded before would stay on the channel.
void LoadComponents(ControlFileContext& ctx, Channel& channel) {
  bool read = false;
  if (!channel.component_file.empty() && ctx.hooks.read_components) {
    read = ctx.hooks.read_components(channel, JoinPath(DataDirectory(ctx), channel.component_file));
  }
  if (read) return;
  if (ctx.hooks.clear_components) {
    ctx.hooks.clear_components(channel);
  } else {
    channel.components.clear();
  }
}

void LoadEvents(ControlFileContext& ctx, Channel& channel) {
  // Events from an earlier method must not outlive a failed read.
  if (!ReadEventFile(channel, DataDirectory(ctx), ctx.host)) ClearEvents(channel);
}

// Programs first (they may set the run length), then events, then components.
void LoadSelectedChannelFiles(ControlFileContext& ctx, const ChannelSelection& channels) {
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (channels[static_cast<size_t>(ch)])
      LoadChannelProgram(ctx.channels[ch], DataDirectory(ctx), ctx.host);
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (channels[static_cast<size_t>(ch)]) LoadEvents(ctx, ctx.channels[ch]);
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (channels[static_cast<size_t>(ch)]) LoadComponents(ctx, ctx.channels[ch]);
}

void ApplyActiveFlags(ControlFileContext& ctx, const ControlKeyReader& reader,
                      const ChannelSelection& channels) {
  // The reader gathered these flags during ReadKeys. They are copied for the selected channels
  // only; the others keep theirs.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (channels[static_cast<size_t>(ch)])
      ctx.channels[ch].active = reader.active()[static_cast<size_t>(ch)];
  }
}

// Walks every key in file order with `writer`.
void WriteKeys(const ControlFileContext& ctx, ControlKeyWriter& writer, Host* trace) {
  // The order matches ReadKeys, and all channels are written, since a save takes no selection. The
  // settings listing passes a null trace to stay silent.
  const ControlFile& method = ctx.method;
  if (trace != nullptr) trace->Trace("Control file saving overall settings...");
  VisitOverallKeys(method.overall, writer);
  if (trace != nullptr) trace->Trace("Control file saving channel-specific settings...");
  for (int ch = 0; ch < kChannelCount; ++ch) VisitChannelKeys(ctx.channels[ch], ch, writer);
  VisitPrintKeys(method.overall, writer);
  for (int ch = 0; ch < kChannelCount; ++ch)
    VisitReportKeys(method.reports[static_cast<size_t>(ch)], ch, writer);
  if (trace != nullptr) trace->Trace("Control file saving colors...");
  VisitColorKeys(method.overall, writer);
}

ControlKeyWriter::Environment WriterEnvironment(const ControlFileContext& ctx, bool mask) {
  return {ctx.program_dir, ctx.channels[0].rate_hz, mask};
}

// Files the passwords met while writing, before the file that leaves them
// out is written: a method saved while its passwords are filed nowhere
// would lose them. False after the notice naming the store and its problem.
bool KeepPasswords(ControlFileContext& ctx, const std::string& path,
                   const std::vector<Credential>& passwords) {
  if (passwords.empty()) return true;
  RegisterCredentialTexts();
  if (ctx.credentials != nullptr && ctx.credentials->Store(passwords)) return true;
  const std::string location = ctx.credentials != nullptr
                                   ? ctx.credentials->location()
                                   : LookupString(credential_text::kNoLocation);
  const std::string problem = ctx.credentials != nullptr
                                  ? ctx.credentials->problem()
                                  : LookupString(credential_text::kNoConfigFolder);
  ShowFileNotice(ctx.host, Message(credential_text::kMethodNotSaved,
                                   {std::string_view(path), location, problem}));
  return false;
}

}  // namespace

ChannelSelection OnlyChannel(int channel) {
  ChannelSelection selection{};
  // A channel outside 0..5 gives an empty selection, with which no channel is loaded.
  if (channel >= 0 && channel < kChannelCount) selection[static_cast<size_t>(channel)] = true;
  return selection;
}

// A known name wins, whatever its case; the port number counts only for other names. Ports from
// 5000 give kBoardU6, 1000 to 4999 kBoardU1 and those below 1000 kBoardS4, so port 768 gives
// kBoardS4. kBoardS1 is reachable by name only.
int32_t DeriveBoardModel(std::string_view model_name, int32_t port_number) {
  if (EqualsNoCase(model_name, "U6")) return kBoardU6;
  if (EqualsNoCase(model_name, "S1")) return kBoardS1;
  if (EqualsNoCase(model_name, "U1")) return kBoardU1;
  if (EqualsNoCase(model_name, "S4")) return kBoardS4;
  if (port_number >= 5000) return kBoardU6;
  if (port_number < 1000) return kBoardS4;
  return kBoardU1;
}

// Fails only when the file cannot be opened or its tagged header cannot be read. A program, event
// or component file that does not load leaves the result true.
bool LoadControlFile(ControlFileContext& ctx, const std::string& path,
                     const ControlFileLoad& load) {
  ctx.host.Trace(FormatText("Loading control file %s...", {std::string_view(path)}));
  InputFile file;
  TaggedList list;
  if (!OpenControlFile(file, list, path, load.report_missing, ctx.host)) return false;
  file.Close();
  ControlKeyReader reader(list, ReaderEnvironment(ctx, ControlKeyReader::Mode::Whole));
  ReadKeys(ctx, reader, load.channels);
  // No key is read after this point; the reader is used later only for the active flags it
  // gathered.
  list.Clear();

  const bool whole = AllChannels(load.channels);
  if (whole) {
    // Runs after ReadKeys so that a model given in the file takes precedence. A partial load
    // leaves the model and the current file name as they were.
    DeriveBoardModelWhenMissing(ctx);
    ctx.method.current_control_file = path;
  }
  if (load.load_channel_files) LoadSelectedChannelFiles(ctx, load.channels);
  if (ctx.hooks.colors_changed) ctx.hooks.colors_changed();
  ApplyActiveFlags(ctx, reader, load.channels);
  if (whole && ctx.hooks.autosampler_port_loaded)
    ctx.hooks.autosampler_port_loaded(ctx.method.overall.autosampler_port);
  return true;
}

bool SaveControlFile(ControlFileContext& ctx, const std::string& path) {
  ctx.host.Trace("Control file pre-save processing...");
  OutputFile file;
  if (!file.Open(ToNativePath(path), "wt")) {
    ReportWriteError(ctx.host, file.error(), path);
    return false;
  }
  TaggedWriter tagged(file, path, false, ctx.host);
  tagged.WriteType(kControlFileType);
  ControlKeyWriter writer(
      [&tagged](std::string_view key, std::string_view value) { tagged.WriteValue(key, value); },
      WriterEnvironment(ctx, false));
  WriteKeys(ctx, writer, &ctx.host);
  ctx.host.Trace("Control file post-save processing...");
  // The writer collects the passwords during WriteKeys, so they can be stored only after it, and
  // this has to happen before Commit. Abandoning here ends the save without committing a file that
  // lacks them.
  if (!KeepPasswords(ctx, path, writer.credentials())) {
    file.Abandon();
    return false;
  }
  return tagged.Commit();
}

bool SaveControlFileAsked(ControlFileContext& ctx, const std::string& path) {
  if (FileExists(ToNativePath(path))) {
    Question question;
    question.text = Message(msg::kAlreadyExists, {std::string_view(path)});
    question.buttons = Buttons::YesNo;
    question.default_answer = Answer::No;
    question.warning_sound = true;
    if (ctx.host.Ask(question) != Answer::Yes) return false;
  }
  return SaveControlFile(ctx, path);
}

// Lays a further control file over the loaded method. All keys are visited in Incremental mode,
// but no board model is derived, the current file name stays, and neither active flags nor
// per-channel files are applied. A file that does not exist fails without a notice.
bool LoadIncrementalControlFile(ControlFileContext& ctx, const std::string& path) {
  InputFile file;
  TaggedList list;
  if (!OpenControlFile(file, list, path, /*report_missing=*/false, ctx.host)) return false;
  file.Close();
  ControlKeyReader reader(list, ReaderEnvironment(ctx, ControlKeyReader::Mode::Incremental));
  ReadKeys(ctx, reader, kAllChannels);
  list.Clear();
  if (ctx.hooks.colors_changed) ctx.hooks.colors_changed();
  return true;
}

bool ApplyIncrementalControlFile(ControlFileContext& ctx) {
  if (ctx.settings == nullptr) return false;
  const std::string name = ctx.settings->Read(settings::kIncrementalControlFilename);
  return !name.empty() && LoadIncrementalControlFile(ctx, name);
}

bool LoadControlFileByRequest(ControlFileContext& ctx, const std::string& path) {
  if (!LoadControlFile(ctx, path)) return false;
  // Without a restart hook the load alone counts as success and the acquiring flags stay as they
  // are. With one, a failed restart clears acquiring on every channel, and the result is false
  // although the new method is already in place.
  bool started = true;
  if (ctx.hooks.restart_acquisition) {
    started = ctx.hooks.restart_acquisition();
    for (Channel& channel : ctx.channels) channel.acquiring = started ? channel.active : 0;
  }
  ctx.host.RequestRedraw(-1);
  return started;
}

void LoadChannelFiles(ControlFileContext& ctx, int channel) {
  if (channel < 0 || channel >= kChannelCount) return;
  LoadSelectedChannelFiles(ctx, OnlyChannel(channel));
}

std::vector<std::pair<std::string, std::string>> ControlFileSettings(
    const ControlFileContext& ctx) {
  std::vector<std::pair<std::string, std::string>> entries;
  // In a save TaggedWriter writes the type outside the key walk, so the listing adds it by hand.
  entries.emplace_back("TYPE", std::string(kControlFileType));
  ControlKeyWriter writer(
      [&entries](std::string_view key, std::string_view value) {
        entries.emplace_back(std::string(key), std::string(value));
      },
      WriterEnvironment(ctx, true));
  WriteKeys(ctx, writer, nullptr);
  return entries;
}

// The options are a separate copy in plain booleans, with any nonzero flag counting as true. Code
// that changes one of these settings has to call this again, as TakeReply does, or the options
// keep the old value.
void ApplyChromatogramOptions(const OverallSettings& overall, ChromatogramOptions& options) {
  options.ascii = overall.ascii_files != 0;
  options.save_both_formats = overall.save_both_formats != 0;
  options.load_calibration_with_data = overall.load_calibration_with_data != 0;
  options.save_calibration_with_data = overall.save_calibration_with_data != 0;
  options.ascii_save_timestamp = overall.ascii_save_timestamp != 0;
  options.ascii_save_grouping = overall.ascii_save_grouping != 0;
  options.ascii_save_group_size = overall.ascii_save_group_size;
  options.save_thumbnails = overall.save_thumbnails != 0;
}

}  // namespace corv
