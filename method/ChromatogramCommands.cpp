/*
 * Runs the open and save commands for a channel's chromatogram around a file dialog supplied by
 * the caller. Both commands build a request from the method's settings, pass it through Ask and
 * act only on a confirmed reply. TakeReply writes the user's choices to the overall settings and
 * from there to the chromatogram options, so it has to run before the file is read or written. The
 * reply's channel becomes the current one, and its data_file is set to the bare file name once the
 * transfer has succeeded.
 */
#include "method/ChromatogramCommands.h"

#include <sys/stat.h>

#include "core/Messages.h"
#include "core/Paths.h"
#include "method/ControlFile.h"
#include "platform/Host.h"

namespace corv {

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(ToNativePath(path).c_str(), &st) == 0;
}

ChromatogramDialogRequest MakeRequest(ChromatogramCommandContext& ctx, bool save, int channel) {
  const OverallSettings& o = ctx.overall;
  ChromatogramDialogRequest r;
  r.save = save;
  r.title = LookupString(save ? msg::kSaveChromatogram : msg::kLoadChromatogram);
  r.initial_dir = o.data_file_path.str();
  r.channel = channel;
  r.ascii = o.ascii_files != 0;
  for (int k = 0; k < kChannelCount; ++k)
    r.channel_names[static_cast<size_t>(k)] =
        DefaultChromatogramName(ctx.chromatograms.channels[k], r.ascii);
  r.proposed_name = r.channel_names[static_cast<size_t>(channel)];
  r.include_calibration =
      save ? o.save_calibration_with_data != 0 : o.load_calibration_with_data != 0;
  r.grouping = o.ascii_save_grouping != 0;
  r.group_size = o.ascii_save_group_size;
  r.timestamp = o.ascii_save_timestamp != 0;
  return r;
}

// The dialog's settings are taken over only when it was confirmed.
void TakeReply(ChromatogramCommandContext& ctx, const ChromatogramDialogReply& reply, bool save) {
  OverallSettings& o = ctx.overall;
  o.ascii_files = reply.ascii ? 1 : 0;
  // An open leaves grouping, group size and timestamp alone: they belong to saving, and a reply
  // that left them unset would put its default group size of 10 over the stored one.
  if (save) {
    o.save_calibration_with_data = reply.include_calibration ? 1 : 0;
    o.ascii_save_grouping = reply.grouping ? 1 : 0;
    o.ascii_save_group_size = reply.group_size;
    o.ascii_save_timestamp = reply.timestamp ? 1 : 0;
  } else {
    o.load_calibration_with_data = reply.include_calibration ? 1 : 0;
  }
  ApplyChromatogramOptions(o, ctx.chromatograms.options);
}

std::optional<ChromatogramDialogReply> Ask(ChromatogramCommandContext& ctx, bool save,
                                           int channel) {
  if (!ctx.dialog) return std::nullopt;
  auto reply = ctx.dialog(MakeRequest(ctx, save, channel));
  // Callers index the channel table with the reply's channel, so one outside 0..5 falls back to
  // the channel asked about: a reply of 6 for channel 2 becomes 2.
  if (reply && (reply->channel < 0 || reply->channel >= kChannelCount)) reply->channel = channel;
  return reply;
}

}  // namespace

bool UnusableChromatogramName(const std::string& name) {
  if (name.empty()) return true;
  const char last = name.back();
  // A trailing colon catches a bare drive such as C:, which names no file.
  if (last == '\\' || last == '/' || last == ':') return true;
  return name.find_first_of("*?") != std::string::npos;
}

bool OpenChromatogramCommand(ChromatogramCommandContext& ctx) {
  ChannelTable& channels = ctx.chromatograms.channels;
  const auto reply = Ask(ctx, false, channels.current_channel);
  if (!reply || reply->path.empty()) return false;
  channels.current_channel = reply->channel;
  Channel& c = channels[reply->channel];
  if (c.running) {
    ctx.chromatograms.host.Warn(LookupString(msg::kRunInProgress));
    return false;
  }
  // The file's name and the dialog's format choices are taken only with a
  // file that loaded: a failed open leaves the channel and the method as
  // they were, so nothing is later saved beside a file that was not ours.
  OverallSettings& o = ctx.overall;
  // These two are the only settings TakeReply changes on an open. A setting added to its open
  // branch has to be kept and restored here too.
  const int32_t ascii = o.ascii_files;
  const int32_t load_calibration = o.load_calibration_with_data;
  TakeReply(ctx, *reply, false);
  if (ReadChromatogram(ctx.chromatograms, reply->channel, reply->path) != kChromRead) {
    o.ascii_files = ascii;
    o.load_calibration_with_data = load_calibration;
    // The options already hold the rejected choices, so restoring the settings alone would leave
    // the two out of step.
    ApplyChromatogramOptions(o, ctx.chromatograms.options);
    return false;
  }
  c.data_file = FileNamePart(reply->path);
  ctx.chromatograms.host.RequestRedraw(reply->channel);
  return true;
}

bool SaveChromatogramCommand(ChromatogramCommandContext& ctx, bool always_ask) {
  ChannelTable& channels = ctx.chromatograms.channels;
  int channel = channels.current_channel;
  std::string path = DefaultChromatogramName(channels[channel], ctx.chromatograms.options.ascii);
  if (always_ask || UnusableChromatogramName(path)) {
    const auto reply = Ask(ctx, true, channel);
    if (!reply || reply->path.empty()) return false;
    channel = reply->channel;
    channels.current_channel = channel;
    TakeReply(ctx, *reply, true);
    path = reply->path;
    // Only a name from the dialog is checked; a plain save under a usable default name overwrites
    // without asking.
    if (FileExists(path)) {
      Question q;
      q.text = Message(msg::kAlreadyExists, {path});
      q.buttons = Buttons::YesNo;
      q.warning_sound = true;
      if (ctx.chromatograms.host.Ask(q) != Answer::Yes) return false;
    }
  } else {
    channels[channel].data_file = path;
  }
  if (WriteChromatogram(ctx.chromatograms, channel, path, false, false) != 1) return false;
  channels[channel].data_file = FileNamePart(path);
  return true;
}

}  // namespace corv
