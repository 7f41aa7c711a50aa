#pragma once
// The request and reply FIFOs in the user's private runtime folder
// ($XDG_RUNTIME_DIR/corvantile, mode 0700; FIFOs 0600), so that only the
// user running the program can drive it. Both ends are non-blocking: a tick
// never waits for a client. A client that goes away and comes back is
// served again.

#include <string>

#include "automation/PipeProtocol.h"

namespace corv {

class Clock;
class Host;
class RemoteControl;

inline constexpr const char* kRequestFifoName = "CorvantilePipe";
inline constexpr const char* kReplyFifoName = "CorvantilePipeRespond";

// The folder the FIFOs live in: $XDG_RUNTIME_DIR/corvantile, or empty when
// the variable is not set.
std::string PipeFolder();
// The folder of a second installation's FIFOs, when the program of another
// installation serves `folder`: `folder` followed by "-" and a digest of the
// installation folder's full path.
std::string InstallationPipeFolder(const std::string& folder, const std::string& installation);
// The installation whose program serves the FIFOs in `folder` (what it
// wrote in the folder's "installation" file), or empty.
std::string ServedInstallation(const std::string& folder);
// The full path of an installation folder, as the server names it.
std::string InstallationKey(const std::string& installation);

class PipeServer {
 public:
  // `clock` times partial frames.
  PipeServer(RemoteControl& control, Host& host, const Clock& clock)
      : control_(control), host_(host), clock_(clock) {}
  ~PipeServer() { Close(); }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Creates the folder and both FIFOs in `folder` (PipeFolder() when empty;
  // nothing without a runtime folder). When the program of another
  // installation serves them and `installation` names this one's folder,
  // this installation's own folder is used (InstallationPipeFolder), as the
  // trace says; clients keep the usual names for the first installation.
  // A folder that is not a private directory of this user, a file of that
  // name that is not this user's FIFO, or FIFOs that another running
  // program serves are refused: the failing FIFO's notice is shown and the
  // program goes on without it. FIFOs left behind by a program that ended
  // without removing them are replaced by new ones.
  void Open(const std::string& folder = {}, const std::string& installation = {});
  // Removes the FIFOs this server created.
  void Close();
  bool open() const { return request_fd_ >= 0; }
  const std::string& folder() const { return folder_; }

  // Serves at most one complete request; a partial frame waits for the
  // next call, unless it has waited kPipePartialFrameMs: it is then dropped
  // with whatever is waiting in the FIFO, so that the next frame a client
  // writes is read from its start.
  void Poll();

 private:
  void Send(const PipeReply& reply);
  void DropWaitingBytes();
  // Takes the folder's lock; false when another program serves it.
  bool LockFolder(const std::string& folder);

  RemoteControl& control_;
  Host& host_;
  const Clock& clock_;
  std::string folder_;
  std::string request_path_, reply_path_;
  int lock_fd_ = -1;
  int request_fd_ = -1;
  int reply_fd_ = -1;
  bool reply_created_ = false;
  PipeFrameReader reader_;
};

}  // namespace corv
