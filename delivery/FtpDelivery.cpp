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
#include "delivery/FtpNames.h"
#include "delivery/FtpQueue.h"
#include "delivery/FtpTexts.h"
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
  return ToNativePath(stored.empty() ? kDefaultReceiveFolder : std::string_view(stored));
}

void FtpDelivery::Fail(const std::string& error) {
  host_.Notice(Message(msg::kFtpError, {error}), kFtpNoticeSeconds);
  Disconnect();
}

bool FtpDelivery::OpenClient(std::string& error) {
  FtpServer server;
  const Channel& c = settings();
  if (!ParseFtpAddress(c.ftp_address.str(), server.host, server.port)) {
    error = Message(msg::kFtpBadAddress, {AddressForMessages(c.ftp_address.str())});
    return false;
  }
  server.username = c.ftp_username.str();
  server.password = c.ftp_password.str();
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
  if (direct_copy()) return 1;
  busy_ = true;
  host_.ShowProgress(LookupString(msg::kFtpConnecting));
  std::string error;
  if (!OpenClient(error) || !EnterInstrumentFolder(error)) {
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
  if (settings().ftp_receive_channel_1 && IsChromatogramName(name) && hooks.load_channel_1)
    hooks.load_channel_1(local_path);
  if (settings().ftp_receive_database && IsResultsName(name) && hooks.import_results) {
    host_.ShowProgress(Message(msg::kFtpLoadingDatabase, {local_path}));
    if (!hooks.import_results(local_path, source))
      host_.Trace("FTP: " + local_path + " was not loaded into the database");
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

int FtpDelivery::SendFile(const std::string& local_path, const std::string& remote_name) {
  if (direct_copy()) return CopyDirect(local_path, remote_name);
  if (!client_) return 0;
  host_.ShowProgress(Message(msg::kFtpSending, {remote_name}));
  std::string error;
  if (!IsSafeSiteName(remote_name)) {
    host_.Trace("FTP: bad remote file name " + remote_name);
    return 0;
  }
  if (client_->Upload(local_path, RemotePath(remote_folder_, remote_name), error)) return 1;
  Fail(error);
  return 0;
}

int FtpDelivery::QueueFile(const std::string& local_path, const std::string& remote_name) {
  // The queue outlives this process and its working folder: the resend may
  // run from elsewhere (corvantile-cli ftp resend --dir).
  std::error_code ec;
  const fs::path absolute = fs::absolute(local_path, ec);
  const std::string path = ec ? local_path : absolute.lexically_normal().string();
  if (!AppendFtpQueue(queue_path_, {path, remote_name})) return 0;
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
      host_.Trace("FTP: download " + e.name + " skipped (not a method file name)");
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
  if (direct_copy()) return;
  const std::vector<QueuedFile> queued = ReadFtpQueue(queue_path_);
  if (queued.empty()) return;
  if (!Connect()) return;
  bool changed = false;
  for (const QueuedFile& f : queued) {
    if (f.local_path.empty()) break;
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
}

bool FtpDelivery::PostrunSend(int channel, const FtpFiles& files) {
  Connect();
  const auto send = [this](const std::string& path, const std::string& name) {
    if (path.empty()) return;
    if (!SendFile(path, name) && !QueueFile(path, name))
      host_.Trace("FTP: " + path + " was neither sent nor queued (" + queue_path_ + ")");
  };
  send(files.results_path, files.results_name);
  send(files.data_path, files.data_name);
  const bool fetched = FetchDownloads(channel);
  Close();
  SendQueued();
  return fetched;
}

bool FtpDelivery::ReceiveFolderPass(const std::string& folder, std::string& error) {
  const std::string remote_folder = "/" + folder;
  std::vector<FtpEntry> entries;
  if (!client_->List(remote_folder, entries, error)) return false;
  const std::string local_folder = JoinPath(ReceiveFolder(), folder);
  for (const FtpEntry& e : entries) {
    if (e.folder) continue;
    if (!IsSafeSiteName(e.name)) {
      host_.Trace("FTP: site file name skipped in " + folder);
      continue;
    }
    const std::string local = JoinPath(local_folder, e.name);
    const int64_t local_time = LocalModified(local);
    if (local_time >= 0 && (e.modified < 0 || local_time >= e.modified)) continue;
    host_.ShowProgress(Message(msg::kFtpReading, {e.name}));
    const std::string remote = RemotePath(remote_folder, e.name);
    if (!client_->Download(remote, local, error)) return false;
    SetModified(local, e.modified);
    if (settings().ftp_receive_delete && !client_->Remove(remote, error)) return false;
    Arrived(local, e.name, folder);
  }
  return true;
}

void FtpDelivery::ReceivePass() {
  busy_ = true;
  host_.ShowProgress(LookupString(msg::kFtpConnecting));
  const std::string receive = ReceiveFolder();
  std::string error;
  bool ok = MakeFolder(receive);
  if (!ok) error = receive + ": cannot create the folder";
  ok = ok && OpenClient(error);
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
  for (size_t i = 0; ok && i < folders.size(); ++i) ok = ReceiveFolderPass(folders[i], error);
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
