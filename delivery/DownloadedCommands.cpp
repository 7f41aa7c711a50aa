/*
 * Checks downloaded method files for paths outside the permitted folders and removes the commands
 * they would run. VetDownloadedMethodFile picks a check by file extension: control files are
 * edited as bytes, while event and component files are read into a scratch Channel and written
 * back only when something was dropped. A false result comes with its reason in `why`.
 * DropDownloadedCommands does the same removal on channels already in memory and reports what
 * went.
 */
#include "delivery/DownloadedCommands.h"

#include <cstdio>
#include <filesystem>

#include "core/Channel.h"
#include "core/FileIO.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "method/EventFile.h"
#include "platform/Host.h"
#include "quant/ComponentFile.h"

namespace corv {

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const std::string& path, std::string& bytes) {
  InputFile file;
  if (!file.Open(path, /*text_mode=*/false)) return false;
  bytes.clear();
  char buffer[8192];
  // Read gives 0 at the end and on failure alike, so the error code afterwards tells a whole file
  // from a cut one.
  for (size_t got; (got = file.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  return file.error() == 0;
}

bool WriteWhole(const std::string& path, std::string_view bytes) {
  OutputFile file;
  if (!file.Open(path, OutputFile::Mode::Replace, /*text_mode=*/false)) return false;
  if (file.Write(bytes) && file.Commit()) return true;
  file.Abandon();
  return false;
}

// Whether `value` names a place under one of `folders`. A relative name
// counts as inside as long as it does not climb out: every folder it is
// joined to (the installation, the data folder) is one of them.
bool StaysInside(std::string_view value, const std::vector<std::string>& folders) {
  if (value.empty()) return true;
  for (const char c : value)
    if (IsControlChar(c)) return false;
  std::string native = ToNativePath(value);
  if (native.starts_with("./")) native.erase(0, 2);  // the program's folder
  // Normalising first folds inner climbs to the front, so looking at the first component is
  // enough: "DATA/../../X" becomes "../X" and is refused.
  const fs::path path = fs::path(native).lexically_normal();
  if (path.is_relative()) return path.empty() || *path.begin() != "..";
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    // Comparing by component keeps a sibling out: against "/a/b", "/a/bc" gives "../bc", where a
    // plain prefix test would match. The folder itself gives "." and counts as inside.
    const fs::path relative = path.lexically_relative(fs::path(folder).lexically_normal());
    if (!relative.empty() && *relative.begin() != "..") return true;
  }
  return false;
}

// "CHANNEL 3 EVENT FILE" -> "CHANNEL x EVENT FILE"; other keys as they are.
std::string KeyPattern(std::string_view key) {
  std::string out(key);
  // "CHANNEL " fills positions 0 to 7, so the digit sits at 8 and must be followed by a blank.
  if (out.size() > 9 && out.starts_with("CHANNEL ") && out[8] >= '1' && out[8] <= '6' &&
      out[9] == ' ')
    out[8] = 'x';
  return out;
}

bool IsPathKey(std::string_view pattern) {
  static constexpr std::string_view kKeys[] = {
      "DATA FILE PATH",
      "CHANNEL x FILE",
      "CHANNEL x TEMP FILE",
      "CHANNEL x EVENT FILE",
      "CHANNEL x COMP FILE",
      "CHANNEL x POSTRUN RESULTS FIXED FILENAME",
      "CHANNEL x POSTRUN LOG FILENAME",
      "CHANNEL x POSTRUN FTP RECEIVE PATH",
  };
  for (std::string_view k : kKeys)
    if (pattern == k) return true;
  return false;
}

// Checks every name a control file gives and empties its post-run commands,
// leaving every other byte as it was.
bool VetControlFile(const std::string& path, const DownloadRules& rules, Host& host,
                    std::string& why) {
  std::string bytes;
  if (!ReadWhole(path, bytes)) {
    why = "it cannot be read";
    return false;
  }
  std::string out;
  out.reserve(bytes.size());
  bool dropped = false;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    // The line keeps its '\n', so unchanged lines can be copied byte for byte; a last line without
    // one runs to the end.
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string_view line(bytes.data() + start, end - start);
    start = end;
    std::string_view text = TrimLineEnd(line);
    const std::string_view ending = line.substr(text.size());
    // Only the view used for matching loses the byte order mark; `line` still holds it for the
    // output.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const size_t close = text.find(">=");
    // Only lines of the form <KEY>=value are examined; others pass through as they stand.
    if (!text.starts_with('<') || close == std::string_view::npos) {
      out += line;
      continue;
    }
    const std::string_view key = text.substr(1, close - 1);
    const std::string_view value = text.substr(close + 2);
    const std::string pattern = KeyPattern(key);
    bool inside = true;
    if (IsPathKey(pattern)) {
      inside = StaysInside(value, rules.folders);
    } else if (pattern == "CHANNEL x POSTRUN FILENAMES LIST") {
      // Each name between bars is checked on its own. For "A|B" `from` goes 0, 2, 4 and stops past
      // the size of 3; an empty piece counts as inside.
      for (size_t from = 0; inside && from <= value.size();) {
        const size_t bar = std::min(value.find('|', from), value.size());
        inside = StaysInside(value.substr(from, bar - from), rules.folders);
        from = bar + 1;
      }
    }
    if (!inside) {
      why =
          std::string(key) + " names " + VisibleControlChars(value) + ", outside the installation";
      // Nothing has been written yet, so a refused file keeps its commands and its bytes.
      return false;
    }
    if (pattern == "CHANNEL x POSTRUN DOS COMMAND" && !value.empty() && !rules.allow_commands) {
      host.Trace("Downloaded method: " + std::string(key) + " \"" + VisibleControlChars(value) +
                 "\" dropped");
      // Cuts the value but keeps the key and the line end: with the value "DEL X" and CR LF, the
      // last 7 bytes go and the 2 of the ending come back.
      out.append(line.substr(0, line.size() - ending.size() - value.size()));
      out += ending;
      dropped = true;
      continue;
    }
    out += line;
  }
  if (dropped && !WriteWhole(path, out)) {
    why = "it could not be written without its commands";
    return false;
  }
  return true;
}

// Drops command events without asking the rules, so the caller must come here only when commands
// are not allowed.
bool VetEventFile(const std::string& path, Host& host, std::string& why) {
  Channel channel;
  channel.event_file = FileNamePart(path);
  if (!ReadEventFile(channel, FolderPart(path), host)) {
    why = "it is no event file";
    return false;
  }
  bool dropped = false;
  for (auto it = channel.events.begin(); it != channel.events.end();) {
    if (it->kind != kEventDosCommand) {
      ++it;
      continue;
    }
    host.Trace("Downloaded method: DOS COMMAND event \"" + VisibleControlChars(it->text.str()) +
               "\" dropped");
    it = channel.events.erase(it);
    dropped = true;
  }
  // The entry it pointed to may have been erased above, so it is cleared before the channel is
  // written.
  channel.next_event = nullptr;
  if (dropped && !WriteEventFile(channel, path, host)) {
    why = "it could not be written without its commands";
    return false;
  }
  return true;
}

bool VetComponentFile(const std::string& path, const DownloadRules& rules, Host& host,
                      std::string& why) {
  Channel channel;
  ReadComponentFile(path, channel, nullptr, host);
  bool dropped = false;
  for (ComponentEntry& row : channel.components) {
    // The calibration path is checked even when commands are allowed; that permission covers only
    // the alarm command below.
    if (!StaysInside(row.calibration_file.str(), rules.folders)) {
      why = "its calibration file " + VisibleControlChars(row.calibration_file.str()) +
            " is outside the installation";
      return false;
    }
    // Either the flag or a leftover text is enough to have the row cleaned, so no dormant command
    // stays in the file.
    if (rules.allow_commands || (!row.alarm_command && row.alarm_command_text.str().empty()))
      continue;
    host.Trace("Downloaded method: alarm command \"" +
               VisibleControlChars(row.alarm_command_text.str()) + "\" dropped");
    row.alarm_command = 0;
    row.alarm_command_text.clear();
    dropped = true;
  }
  if (dropped && !WriteComponentFile(path, channel, false, host)) {
    why = "it could not be written without its commands";
    return false;
  }
  return true;
}

}  // namespace

// The extension comes from `name` while the content is read from `path`, so the two may differ.
// Files with other extensions are accepted unopened, as are event files when commands are allowed.
bool VetDownloadedMethodFile(const std::string& path, std::string_view name,
                             const DownloadRules& rules, Host& host, std::string& why) {
  if (EndsWithNoCase(name, ".CON")) return VetControlFile(path, rules, host, why);
  if (EndsWithNoCase(name, ".CPT")) return VetComponentFile(path, rules, host, why);
  if (EndsWithNoCase(name, ".EVT") && !rules.allow_commands) return VetEventFile(path, host, why);
  return true;
}

DroppedCommands DropDownloadedCommands(ChannelTable& channels, Host& host) {
  DroppedCommands dropped;
  // Traces number channels from 1, while the arrays in `dropped` are indexed from 0.
  const auto trace = [&host, &dropped](int channel, const std::string& what) {
    host.Trace("Downloaded method: channel " + std::to_string(channel + 1) + " " + what +
               " dropped");
    ++dropped.count;
  };
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& c = channels[k];
    if (!c.postrun_command.str().empty()) {
      trace(k, "post-run command \"" + c.postrun_command.str() + "\"");
      c.postrun_command.clear();
      dropped.postrun[static_cast<size_t>(k)] = true;
    }
    for (auto it = c.events.begin(); it != c.events.end();) {
      if (it->kind != kEventDosCommand) {
        ++it;
        continue;
      }
      trace(k, "DOS COMMAND event \"" + it->text.str() + "\"");
      dropped.events[static_cast<size_t>(k)] = true;
      // Must be asked before the erase, while the entry still exists to compare addresses with.
      const bool was_next = c.next_event == &*it;
      it = c.events.erase(it);
      // The next event moves on to the entry after the erased one. If that is a command too, the
      // following round moves it again: with CMD1, CMD2, B and CMD1 next, it ends at B, or at null
      // when nothing follows.
      if (was_next) c.next_event = it == c.events.end() ? nullptr : &*it;
    }
    for (ComponentEntry& row : c.components) {
      if (!row.alarm_command && row.alarm_command_text.str().empty()) continue;
      // A text without its flag is cleared and marks the channel in `alarms`, but is neither
      // traced nor counted, so `count` can be 0 with a mark set.
      if (row.alarm_command) trace(k, "alarm command \"" + row.alarm_command_text.str() + "\"");
      dropped.alarms[static_cast<size_t>(k)] = true;
      row.alarm_command = 0;
      row.alarm_command_text.clear();
    }
  }
  return dropped;
}

}  // namespace corv
