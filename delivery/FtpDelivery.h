#pragma once
// Sending a run's files to the instrument's folder on the FTP site (or, in
// direct-copy mode, into the local receive folder), the send queue for what
// could not go, the method files placed in the site's DOWNLOAD folder, and
// the receiving side that mirrors every instrument folder of the site.
//
// Only channel 1's FTP settings count; the two send flags are per channel.
// One connection at a time, and only within one post-run send, one resend
// or one receive pass; `busy()` is set meanwhile and the two timers skip
// their work while it is, or while any channel runs.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/Channel.h"
#include "delivery/DownloadedCommands.h"
#include "delivery/FtpClient.h"
#include "delivery/FtpQueue.h"
#include "postrun/Postrun.h"

namespace corv {

class Host;

// The work other subsystems do with what arrives. Each may be unset.
struct FtpHooks {
  // A chromatogram for the 3D display: read into channel 6 and added
  // (the display is opened when closed). False when it did not read.
  std::function<bool(const std::string& path)> add_to_3d;
  // A chromatogram read into channel 1 and drawn.
  std::function<bool(const std::string& path)> load_channel_1;
  // A results file loaded into the results database with its source folder.
  std::function<bool(const std::string& results_path, const std::string& source)> import_results;
  // The number of queued files changed: the queue icon follows it (0 hides).
  std::function<void(int count)> queue_icon;
};

// How long the FTP work may take: each transfer, and each connection's
// whole work (a post-run send, a resend, a receive pass), which runs on the
// program's one thread and so holds everything else while it lasts.
struct FtpLimits {
  int transfer_seconds = 900;
  int slow_bytes = 64;  // a transfer slower than this for slow_seconds ends
  int slow_seconds = 60;
  int pass_seconds = 1800;          // a post-run send or a resend
  int receive_pass_seconds = 1800;  // a receive pass; what it did not reach comes next pass
};

class FtpDelivery {
 public:
  using ClientFactory = std::function<std::unique_ptr<FtpClient>()>;

  // `queue_path` is the send queue file; `make_client` makes the client of
  // each connection (the libcurl one unless a test gives another).
  FtpDelivery(ChannelTable& channels, Host& host, std::string queue_path,
              ClientFactory make_client = MakeCurlFtpClient);

  FtpHooks hooks;
  FtpLimits limits;
  // Where files from the DOWNLOAD folder go (the method's working folder).
  std::string download_dir = ".";
  // What a file from the DOWNLOAD folder may hold (VetDownloadedMethodFile).
  DownloadRules download_rules;

  // 1 connected (or direct copy), 0 not.
  int Connect();
  // 1 sent or copied, 0 not. An upload goes under a hidden temporary name
  // and is renamed when whole, so the site never shows part of a file.
  int SendFile(const std::string& local_path, const std::string& remote_name);
  // 1 appended to the queue, 0 the queue file could not be written.
  int QueueFile(const std::string& local_path, const std::string& remote_name);
  // True when at least one method file came from the DOWNLOAD folder;
  // `downloaded()` then names them (local paths). Each is fetched to a
  // temporary name and takes its place only once vetted: its commands
  // dropped, and refused (with a notice; it stays on the site) when it
  // would write outside the installation.
  bool FetchDownloads(int channel);
  const std::vector<std::string>& downloaded() const { return downloaded_; }
  void Close();
  // Sends the queued files (in direct-copy mode, copies them); each sent
  // file leaves the queue at once. One resend at a time per queue, in any
  // process: a resend that finds another running does nothing.
  void SendQueued();
  // One pass over the site: every instrument folder mirrored locally. Files
  // under hidden names, and files that changed while they were fetched, are
  // left for a later pass; a file that cannot be fetched is told and the
  // pass goes on. Every file fetched is handed on (3D, channel 1 with the
  // most recent one, database), even when the site refuses to remove it.
  void ReceivePass();
  // Every results file of the receive folder's instrument folders into the
  // database.
  void ImportReceivedResults();

  // The post-run FTP step of one channel: queue the files, connect, send
  // (each sent file leaves the queue), fetch downloads, close, resend the
  // queue. True when method
  // files were fetched, so the method is to be reloaded.
  bool PostrunSend(int channel, const FtpFiles& files);

  // Timer ticks: do the work unless busy or a channel runs; true when done.
  bool RetryTick();
  bool ReceiveTick();
  // Timer periods in milliseconds; 0 when the timer is off.
  int RetryPeriodMs() const;
  int ReceivePeriodMs() const;

  // Reads the queue count and tells the icon when it changed.
  void RefreshQueueIcon();
  int shown_queue_count() const { return shown_count_; }

  bool busy() const { return busy_; }
  bool connected() const { return client_ != nullptr; }
  const std::string& queue_path() const { return queue_path_; }
  // Channel 1's receive folder as a local path.
  std::string ReceiveFolder() const;

 private:
  const Channel& settings() const { return channels_[0]; }
  bool direct_copy() const { return settings().ftp_copy_direct != 0; }
  bool OpenClient(std::string& error, int seconds);
  void Fail(const std::string& error);
  void Disconnect();
  bool EnterInstrumentFolder(std::string& error);
  int CopyDirect(const std::string& local_path, const std::string& remote_name);
  void Arrived(const std::string& local_path, const std::string& name, const std::string& source);
  bool ReceiveFolderPass(const std::string& folder, std::string& error);
  void ReceiveFile(const std::string& folder, const FtpEntry& entry);
  bool Complete(const std::string& remote, const FtpEntry& listed, const std::string& staged);
  void RemoveFromSite(const std::string& remote, const std::string& name);
  QueuedFile QueueEntry(const std::string& local_path, const std::string& remote_name) const;
  bool PassOver() const;
  bool Rename(const std::string& from, const std::string& to, std::string& error);
  void LoadLatestIntoChannel1();
  bool LaterChannelSends(int channel) const;

  ChannelTable& channels_;
  Host& host_;
  std::string queue_path_;
  std::vector<std::string> downloaded_;  // method files of the last fetch
  ClientFactory make_client_;
  std::unique_ptr<FtpClient> client_;
  std::string remote_folder_ = "/";
  std::chrono::steady_clock::time_point deadline_;
  std::string latest_chromatogram_;  // of the pass, for channel 1
  bool busy_ = false;
  int shown_count_ = 0;
};

}  // namespace corv
