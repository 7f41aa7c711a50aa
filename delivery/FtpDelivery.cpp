#include "delivery/FtpDelivery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "delivery/FtpNames.h"
#include "delivery/FtpQueue.h"
#include "delivery/FtpTexts.h"
#include "delivery/PendingImports.h"
#include "platform/Host.h"

namespace corv {

namespace fs = std::filesystem;

namespace {

constexpr int kFtpNoticeSeconds = 10;
constexpr std::string_view kDefaultReceiveFolder = "C:\\Corvantile FTP";

std::string RemotePath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool MakeFolder(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

// The local file's time of last write in seconds; -1 when there is none.
int64_t LocalModified(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec);
}

// The mirror keeps the site's time, so that "older" compares two times of
// one clock: the server's.
void SetModified(const std::string& path, int64_t seconds) {
  if (seconds < 0) return;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A timer period; intervals past what a timer holds run at the longest.
int MinutesToMs(int32_t minutes) {
  constexpr int32_t kLongest = std::numeric_limits<int>::max() / 60000;
  return minutes <= 0 ? 0 : std::min(minutes, kLongest) * 60000;
}

bool CopyFileReplacing(const std::string& from, const std::string& to, std::string& error) {
  InputFile in;
  if (!in.Open(from, false)) return error = from + ": " + FileErrorText(in.error()), false;
  OutputFile out;
  if (!out.Open(to, OutputFile::Mode::Replace, false))
    return error = to + ": " + FileErrorText(out.error()), false;
  std::vector<char> buffer(size_t{1} << 16);
  for (size_t n; (n = in.Read(buffer.data(), buffer.size())) > 0;) out.WriteRaw(buffer.data(), n);
  if (in.error() != 0 || !out.Commit()) {
    error = to + ": " + FileErrorText(out.error());
    return false;
  }
  return true;
}

}  // namespace

FtpDelivery::FtpDelivery(ChannelTable& channels, Host& host, std::string queue_path,
                         ClientFactory make_client)
    : channels_(channels),
      host_(host),
      queue_path_(std::move(queue_path)),
      make_client_(std::move(make_client)) {
  RegisterFtpTexts();
}

std::string FtpDelivery::ReceiveFolder() const {
  const std::string& stored = settings().ftp_receive_path.str();
  // The default names a folder at the top of a Windows drive; here it is a
  // folder of the installation, beside the settings file and the queue.
  if (stored.empty() || EqualsNoCase(stored, kDefaultReceiveFolder))
    return JoinPath(FolderPart(queue_path_), kDefaultReceiveFolder.substr(3));
  return ToNativePath(stored);
}

bool FtpDelivery::PassOver() const {
  return std::chrono::steady_clock::now() >= deadline_;
}

void FtpDelivery::Fail(const std::string& error) {
  host_.Notice(Message(msg::kFtpError, {error}), kFtpNoticeSeconds);
  Disconnect();
}

bool FtpDelivery::OpenClient(std::string& error, int seconds) {
  FtpServer server;
  const Channel& c = settings();
  if (!ParseFtpAddress(c.ftp_address.str(), server.host, server.port)) {
    error = Message(msg::kFtpBadAddress, {AddressForMessages(c.ftp_address.str())});
    return false;
  }
  server.username = c.ftp_username.str();
  server.password = c.ftp_password.str();
  server.transfer_seconds = limits.transfer_seconds;
  server.slow_bytes = limits.slow_bytes;
  server.slow_seconds = limits.slow_seconds;
  deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  server.deadline = deadline_;
  host_.Trace("FTP connect to " + server.host + ":" + std::to_string(server.port) + " as " +
              (server.username.empty() ? std::string("anonymous") : server.username));
  client_ = make_client_();
  if (client_ && client_->Connect(server, error)) return true;
  if (error.empty()) error = "cannot connect";
  return false;
}

bool FtpDelivery::EnterInstrumentFolder(std::string& error) {
  remote_folder_ = FtpFolderName(settings());
  if (remote_folder_ == "/") return true;
  std::vector<FtpEntry> root;
  if (!client_->List("/", root, error)) return false;
  const std::string name = remote_folder_.substr(1);
  for (const FtpEntry& e : root)
    if (e.folder && e.name == name) return true;
  host_.ShowProgress(LookupString(msg::kFtpCreatingFolder));
  return client_->MakeFolder(remote_folder_, error);
}

int FtpDelivery::Connect() {
  deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(limits.pass_seconds);
  if (direct_copy()) return 1;
  busy_ = true;
  host_.ShowProgress(LookupString(msg::kFtpConnecting));
  std::string error;
  if (!OpenClient(error, limits.pass_seconds) || !EnterInstrumentFolder(error)) {
    Fail(error);
    return 0;
  }
  return 1;
}

void FtpDelivery::Close() {
  if (direct_copy()) return;
  host_.ShowProgress(LookupString(msg::kFtpClosing));
  Disconnect();
}

void FtpDelivery::Disconnect() {
  if (client_) client_->Close();
  client_.reset();
  host_.ShowProgress("");
  busy_ = false;
}

void FtpDelivery::Arrived(const std::string& local_path, const std::string& name,
                          const std::string& source) {
  if (settings().ftp_receive_3d && IsChromatogramName(name) && hooks.add_to_3d)
    hooks.add_to_3d(local_path);
  // Channel 1 takes the most recent file only, once the pass or the send
  // is over: reading each would leave it holding whichever came last.
  if (settings().ftp_receive_channel_1 && IsChromatogramName(name))
    latest_chromatogram_ = local_path;
  if (settings().ftp_receive_database && IsResultsName(name) && hooks.import_results) {
    host_.ShowProgress(Message(msg::kFtpLoadingDatabase, {local_path}));
    // The local copy is now as new as the site's, so no later pass fetches
    // it again: a file the database did not take waits on the pending list.
    std::string notice;
    if (ImportOrKeepPending(PendingImportsBeside(queue_path_), {local_path, source},
                            hooks.import_results, &notice) != ReceivedImport::Imported)
      host_.Notice(notice, kFtpNoticeSeconds);
  }
}

int FtpDelivery::CopyDirect(const std::string& local_path, const std::string& remote_name) {
  const std::string folder_name = FtpFolderName(settings());
  const std::string folder =
      folder_name == "/" ? ReceiveFolder() : JoinPath(ReceiveFolder(), folder_name.substr(1));
  std::string error;
  // A copy that failed is reported and answered as not sent, so the caller
  // queues the file instead of losing it.
  if (!IsSafeSiteName(remote_name)) {
    error = "bad file name " + remote_name;
  } else if (!MakeFolder(folder)) {
    error = folder + ": cannot create the folder";
  } else {
    const std::string target = JoinPath(folder, remote_name);
    if (CopyFileReplacing(local_path, target, error)) {
      Arrived(target, remote_name, folder_name);
      return 1;
    }
  }
  host_.Notice(Message(msg::kFtpError, {error}), kFtpNoticeSeconds);
  return 0;
}

bool FtpDelivery::Rename(const std::string& from, const std::string& to, std::string& error) {
  if (client_->Rename(from, to, error)) return true;
  // Some servers rename onto no existing file: the older copy goes first.
  std::string ignored;
  return client_->Remove(to, ignored) && client_->Rename(from, to, error);
}

int FtpDelivery::SendFile(const std::string& local_path, const std::string& remote_name) {
  if (direct_copy()) return CopyDirect(local_path, remote_name);
  if (!client_) return 0;
  host_.ShowProgress(Message(msg::kFtpSending, {remote_name}));
  std::string error;
  if (!IsSafeSiteName(remote_name)) {
    host_.Trace("FTP: bad remote file name " + remote_name);
    return 0;
  }
  // Under a hidden name until it is whole: a receiver listing the folder
  // meanwhile never takes a part of it for the file.
  const std::string target = RemotePath(remote_folder_, remote_name);
  const std::string temporary = RemotePath(remote_folder_, UploadTempName(remote_name));
  if (client_->Upload(local_path, temporary, error) && Rename(temporary, target, error)) return 1;
  Fail(error);
  return 0;
}

QueuedFile FtpDelivery::QueueEntry(const std::string& local_path,
                                   const std::string& remote_name) const {
  // The queue outlives this process and its working folder: the resend may
  // run from elsewhere (corvantile-cli ftp resend --dir).
  std::error_code ec;
  const fs::path absolute = fs::absolute(local_path, ec);
  return {ec ? local_path : absolute.lexically_normal().string(), remote_name};
}

int FtpDelivery::QueueFile(const std::string& local_path, const std::string& remote_name) {
  const QueuedFile entry = QueueEntry(local_path, remote_name);
  if (!CanQueue(entry)) {
    host_.Notice(Message(msg::kFtpError, {ShowPeerText(entry.local_path) +
                                          ": a line break in the name cannot be queued"}),
                 kFtpNoticeSeconds);
    return 0;
  }
  if (!AppendFtpQueue(queue_path_, entry)) return 0;
  RefreshQueueIcon();
  return 1;
}

bool FtpDelivery::LaterChannelSends(int channel) const {
  const Channel& me = channels_[channel];
  for (int k = channel + 1; k < kChannelCount; ++k) {
    const Channel& c = channels_[k];
    if (c.group == me.group && c.acquiring && (c.ftp_send_results || c.ftp_send_data)) return true;
  }
  return false;
}

bool FtpDelivery::FetchDownloads(int channel) {
  downloaded_.clear();
  if (direct_copy() || LaterChannelSends(channel) || !client_) return false;
  const std::string folder = RemotePath(remote_folder_, "DOWNLOAD");
  std::vector<FtpEntry> entries;
  std::string error;
  if (!client_->List(folder, entries, error)) return false;
  int count = 0;
  for (const FtpEntry& e : entries) {
    if (e.folder) continue;
    // Only a method's own files, each as one name in the method's folder.
    if (!IsSafeSiteName(e.name) || !HasMethodFileExtension(e.name)) {
      host_.Trace("FTP: download " + ShowPeerText(e.name) + " skipped (not a method file name)");
      continue;
    }
    host_.ShowProgress(Message(msg::kFtpUpdating, {e.name}));
    const std::string remote = RemotePath(folder, e.name);
    const std::string local = JoinPath(download_dir, e.name);
    // Fetched beside its place and vetted there: the local file is replaced
    // only by a whole file that is fit to run.
    const std::string fetched = local + ".download";
    if (!client_->Download(remote, fetched, error)) {
      std::remove(fetched.c_str());
      // It stays on the site and comes at the next run.
      host_.Trace("FTP: download " + e.name + " failed: " + error);
      continue;
    }
    std::string why;
    if (!VetDownloadedMethodFile(fetched, e.name, download_rules, host_, why)) {
      std::remove(fetched.c_str());
      host_.Notice(Message(msg::kFtpError, {"method file " + e.name + " refused: " + why}),
                   kFtpNoticeSeconds);
      continue;
    }
    std::error_code renamed;
    fs::rename(fetched, local, renamed);
    if (renamed) {
      std::remove(fetched.c_str());
      host_.Trace("FTP: download " + e.name + " not put in place: " + renamed.message());
      continue;
    }
    if (!client_->Remove(remote, error)) host_.Trace("FTP: " + e.name + " not removed: " + error);
    downloaded_.push_back(local);
    ++count;
  }
  return count > 0;
}

void FtpDelivery::SendQueued() {
  // Two resends at once (the program's timer, a system timer's command)
  // would each send every file.
  const LockFile lock = TakeFtpResendLock(queue_path_);
  if (lock.taken_by_other()) {
    host_.Trace("FTP: another resend of " + queue_path_ + " is running");
    return;
  }
  const std::vector<QueuedFile> queued = ReadFtpQueue(queue_path_);
  if (queued.empty()) return;
  if (!Connect()) return;
  bool changed = false;
  for (const QueuedFile& f : queued) {
    if (f.local_path.empty()) break;
    if (PassOver()) break;
    // A file that has gone can never be sent: it stays queued for the user
    // to see, and the files after it still go.
    if (!FileExists(f.local_path)) {
      host_.Trace("FTP: queued file " + f.local_path + " does not exist");
      continue;
    }
    if (!SendFile(f.local_path, f.remote_name)) continue;
    // Out of the queue only now that the server has it.
    if (RemoveFromFtpQueue(queue_path_, f)) changed = true;
  }
  Close();
  if (changed) RefreshQueueIcon();
  LoadLatestIntoChannel1();
}

bool FtpDelivery::PostrunSend(int channel, const FtpFiles& files) {
  // Queued before the send and taken off when the server has it: a process
  // killed meanwhile leaves the file queued, never lost.
  std::vector<std::pair<QueuedFile, bool>> sends;
  for (const auto& [path, name] : {std::pair(files.results_path, files.results_name),
                                   std::pair(files.data_path, files.data_name)})
    if (!path.empty()) sends.push_back({QueueEntry(path, name), QueueFile(path, name) != 0});
  Connect();
  for (const auto& [entry, queued] : sends) {
    if (SendFile(entry.local_path, entry.remote_name)) {
      if (queued) RemoveFromFtpQueue(queue_path_, entry);
    } else if (!queued) {
      host_.Notice(Message(msg::kFtpError, {ShowPeerText(entry.local_path) +
                                            " was neither sent nor queued (" + queue_path_ + ")"}),
                   kFtpNoticeSeconds);
    }
  }
  RefreshQueueIcon();
  LoadLatestIntoChannel1();
  const bool fetched = FetchDownloads(channel);
  Close();
  SendQueued();
  return fetched;
}

void FtpDelivery::LoadLatestIntoChannel1() {
  const std::string latest = std::exchange(latest_chromatogram_, std::string());
  if (!latest.empty() && hooks.load_channel_1) hooks.load_channel_1(latest);
}

void FtpDelivery::RemoveFromSite(const std::string& remote, const std::string& name) {
  // A refusal is told and tried again at the next pass; what was fetched
  // is handed on all the same.
  if (std::string error; !client_->Remove(remote, error))
    host_.Notice(Message(msg::kFtpError, {name + " not removed from the site: " + error}),
                 kFtpNoticeSeconds);
}

// A file is whole when what came is what the server holds now and what it
// listed: a file that grew or changed meanwhile is still being written.
bool FtpDelivery::Complete(const std::string& remote, const FtpEntry& listed,
                           const std::string& staged) {
  FtpEntry now;
  std::string error;
  // A server that tells neither leaves the listing's size to compare with.
  if (!client_->Stat(remote, now, error)) now = FtpEntry{};
  std::error_code ec;
  const auto bytes = static_cast<int64_t>(fs::file_size(staged, ec));
  if (ec) return false;
  const auto same = [](int64_t a, int64_t b) { return a < 0 || b < 0 || a == b; };
  return same(now.size, bytes) && same(listed.size, bytes) && same(listed.modified, now.modified);
}

void FtpDelivery::ReceiveFile(const std::string& folder, const FtpEntry& e) {
  const std::string remote = RemotePath("/" + folder, e.name);
  const std::string local = JoinPath(JoinPath(ReceiveFolder(), folder), e.name);
  const int64_t local_time = LocalModified(local);
  if (local_time >= 0 && (e.modified < 0 || local_time >= e.modified)) {
    // Mirrored already: still on the site means its removal was refused.
    if (settings().ftp_receive_delete) RemoveFromSite(remote, e.name);
    return;
  }
  host_.ShowProgress(Message(msg::kFtpReading, {e.name}));
  // Fetched beside its place and moved there only when whole, so a cut
  // transfer never replaces the mirror's copy.
  const std::string staged = JoinPath(JoinPath(ReceiveFolder(), folder), UploadTempName(e.name));
  std::string error;
  if (!client_->Download(remote, staged, error)) {
    // One file the site will not serve must not keep the others away.
    host_.Notice(Message(msg::kFtpError, {error}), kFtpNoticeSeconds);
    return;
  }
  std::error_code ec;
  if (!Complete(remote, e, staged)) {
    host_.Trace("FTP: " + folder + "/" + e.name + " is still being written; fetched next pass");
    fs::remove(staged, ec);
    return;
  }
  fs::rename(staged, local, ec);
  if (ec) {
    host_.Notice(Message(msg::kFtpError, {local + ": " + ec.message()}), kFtpNoticeSeconds);
    fs::remove(staged, ec);
    return;
  }
  SetModified(local, e.modified);
  if (settings().ftp_receive_delete) RemoveFromSite(remote, e.name);
  Arrived(local, e.name, folder);
}

bool FtpDelivery::ReceiveFolderPass(const std::string& folder, std::string& error) {
  const std::string remote_folder = "/" + folder;
  std::vector<FtpEntry> entries;
  if (!client_->List(remote_folder, entries, error)) return false;
  for (const FtpEntry& e : entries) {
    if (PassOver()) return false;
    // Hidden names are files on their way up (this system's and many
    // servers' uploads), never the file itself.
    if (e.folder || IsHiddenSiteName(e.name)) continue;
    if (!IsSafeSiteName(e.name)) {
      host_.Trace("FTP: site file name skipped in " + folder);
      continue;
    }
    ReceiveFile(folder, e);
  }
  return true;
}

void FtpDelivery::ReceivePass() {
  busy_ = true;
  // What earlier passes fetched but could not load goes first, whether or
  // not the site answers this time.
  if (settings().ftp_receive_database && hooks.import_results) {
    std::string notice;
    RetryPendingImports(PendingImportsBeside(queue_path_), hooks.import_results, &notice);
    if (!notice.empty()) host_.Notice(notice, kFtpNoticeSeconds);
  }
  host_.ShowProgress(LookupString(msg::kFtpConnecting));
  const std::string receive = ReceiveFolder();
  std::string error;
  bool ok = MakeFolder(receive);
  if (!ok) error = receive + ": cannot create the folder";
  ok = ok && OpenClient(error, limits.receive_pass_seconds);
  std::vector<std::string> folders;
  if (ok) {
    host_.ShowProgress(LookupString(msg::kFtpChecking));
    std::vector<FtpEntry> root;
    ok = client_->List("/", root, error);
    for (const FtpEntry& e : root) {
      if (!e.folder || e.name.empty() || e.name.front() == '.') continue;
      if (!IsSafeSiteName(e.name)) {
        host_.Trace("FTP: site folder name skipped");
        continue;
      }
      MakeFolder(JoinPath(receive, e.name));
      folders.push_back(e.name);
    }
  }
  for (size_t i = 0; ok && i < folders.size(); ++i) {
    if (ReceiveFolderPass(folders[i], error)) continue;
    if (PassOver()) {
      ok = false;
      error = "the pass ran out of time; the rest comes next pass";
    } else {
      // The next instrument's folder may well be readable.
      host_.Notice(Message(msg::kFtpError, {error}), kFtpNoticeSeconds);
    }
  }
  LoadLatestIntoChannel1();
  if (ok)
    Disconnect();
  else
    Fail(error);
}

void FtpDelivery::ImportReceivedResults() {
  const std::string receive = ReceiveFolder();
  std::error_code ec;
  if (!fs::is_directory(receive, ec)) {
    host_.Inform(Message(msg::kFtpFolderMissing, {receive}));
    return;
  }
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(receive, ec))
    if (entry.is_directory(ec)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file(ec) && IsResultsName(entry.path().filename().string()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      host_.ShowProgress(Message(msg::kFtpLoadingDatabase, {file.string()}));
      if (hooks.import_results && !hooks.import_results(file.string(), folder.string()))
        host_.Trace("FTP: " + file.string() + " was not loaded into the database");
      else if (hooks.import_results)
        RemovePendingImport(PendingImportsBeside(queue_path_), file.string());
    }
  }
  host_.ShowProgress("");
}

bool FtpDelivery::RetryTick() {
  if (busy_ || channels_.AnyChannelRunning()) return false;
  SendQueued();
  return true;
}

bool FtpDelivery::ReceiveTick() {
  if (busy_ || channels_.AnyChannelRunning()) return false;
  ReceivePass();
  return true;
}

int FtpDelivery::RetryPeriodMs() const {
  const Channel& c = settings();
  return c.ftp_retry ? MinutesToMs(c.ftp_retry_interval) : 0;
}

int FtpDelivery::ReceivePeriodMs() const {
  const Channel& c = settings();
  return c.ftp_receive ? MinutesToMs(c.ftp_receive_interval) : 0;
}

void FtpDelivery::RefreshQueueIcon() {
  const int count = FtpQueueCount(queue_path_);
  if (count == shown_count_) return;
  shown_count_ = count;
  if (hooks.queue_icon) hooks.queue_icon(count);
}

}  // namespace corv
