/*
 * Asks the user where to save a results file and whether to replace an existing one, then leaves
 * the writing to WriteResultsFile. It also finds, reads and deletes a channel's results log. The
 * dialogs are reached through a callback and the host, so no window is needed here. Functions that
 * show a text register it first, because the lookup goes by number.
 */
#include "postrun/ResultsCommands.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/TaggedFile.h"
#include "platform/Host.h"

namespace corv {

namespace {

// The clipboard holds the log in memory; a log beyond this is not a log.
constexpr int64_t kMaxLogBytes = 64 << 20;

}  // namespace

void RegisterResultsCommandTexts() {
  RegisterTexts({
      {msg::kEndMarker, "<end>", "<结束>"},
      {msg::kSureClearResultsLog, "Are you sure you want to clear the results log?",
       "确定要清除结果日志吗?"},
      {msg::kSaveResultsFile, "Save results file", "保存结果文件"},
      {msg::kResultsFilter, "Results files(*.RES)", "结果文件(*.RES)"},
  });
}

ResultsFileRequest SaveResultsRequest(const ResultsContext& ctx, int channel) {
  RegisterResultsCommandTexts();
  const Channel& c = ctx.channels[channel];
  ResultsFileRequest r;
  r.title = LookupString(msg::kSaveResultsFile);
  r.filter = LookupString(msg::kResultsFilter);
  r.dir = ctx.method.overall.data_file_path.str();
  // An unnamed data file gives an empty proposal; WithEnding would otherwise turn it into the bare
  // name ".RES".
  r.proposed = c.data_file.str().empty() ? std::string() : WithEnding(c.data_file.str(), "RES");
  return r;
}

bool SaveResultsFileCommand(const ResultsContext& ctx, int channel, const ResultsFileAsker& ask,
                            ResultsForm form) {
  // Calling an empty std::function would throw, so having no asker counts as a cancelled dialog.
  if (!ask) return false;
  const std::string chosen = ask(SaveResultsRequest(ctx, channel));
  if (chosen.empty()) return false;
  // The question names the file that will really be replaced.
  const std::string path = WithResultsEnding(chosen);
  // The check comes after the ending is added: a user who types "run" is asked about "run.RES".
  // Anything but Yes leaves the file as it is.
  if (FileExists(ToNativePath(path))) {
    Question q;
    q.text = Message(msg::kAlreadyExists, {std::string_view(path)});
    q.buttons = Buttons::YesNo;
    q.default_answer = Answer::No;
    q.warning_sound = true;
    if (ctx.host.Ask(q) != Answer::Yes) return false;
  }
  // WriteResultsFile adds the ending again, which changes nothing here because the path already
  // ends in RES.
  return WriteResultsFile(ctx, channel, path, form);
}

std::string ResultsLogPath(const ResultsContext& ctx, int channel) {
  const std::string name = ctx.channels[channel].log_filename.str();
  // Joining an empty name would yield the data directory itself, which callers would then take for
  // a log.
  if (name.empty()) return {};
  return JoinPath(ctx.method.overall.data_file_path.str(), name);
}

std::optional<std::string> ResultsLogText(const std::string& path, int spare_lines) {
  if (path.empty()) return std::nullopt;
  InputFile file;
  if (!file.Open(ToNativePath(path), false)) return std::nullopt;
  const int64_t size = file.Size();
  // A negative size means it could not be determined. The limit is 67,108,864 bytes, and a log of
  // exactly that size still passes.
  if (size < 0 || size > kMaxLogBytes) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  // Shrinks the text to the bytes really read, so a short read leaves no zero bytes at the end.
  text.resize(file.Read(text.data(), text.size()));
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  for (int i = 0; i < spare_lines; ++i) text += "\r\n";
  return text;
}

bool ClearResultsLog(const ResultsContext& ctx, int channel) {
  RegisterResultsCommandTexts();
  Question q;
  q.text = LookupString(msg::kSureClearResultsLog);
  q.buttons = Buttons::YesNo;
  q.default_answer = Answer::No;
  if (ctx.host.Ask(q) != Answer::Yes) return false;
  const std::string path = ResultsLogPath(ctx, channel);
  // A channel that names no log has nothing to delete, which counts as cleared.
  if (path.empty()) return true;
  const std::string native = ToNativePath(path);
  std::error_code ec;
  // Only a file is a log: a folder of that name is reported, never removed.
  if (std::filesystem::is_directory(native, ec)) {
    ReportWriteError(ctx.host, EISDIR, path);
    return false;
  }
  // ENOENT means the log is already gone, the wanted outcome. Other errors are shown to the user
  // and return false.
  if (std::remove(native.c_str()) != 0 && errno != ENOENT) {
    ReportWriteError(ctx.host, errno, path);
    return false;
  }
  return true;
}

}  // namespace corv
