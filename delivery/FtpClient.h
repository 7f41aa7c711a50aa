#pragma once
// The operations the FTP logic needs of a client: one control connection at
// a time, binary transfers, remote paths always absolute ("/PLANT/A.RES").
// The libcurl client lives in CurlFtpClient.cpp; tests put fakes here to
// make single operations fail.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corv {

struct FtpServer {
  std::string host;
  int port = 21;
  std::string username;
  std::string password;  // never traced, never put into a URL
  // Each transfer ends after `transfer_seconds`, or when it moved fewer than
  // `slow_bytes` a second for `slow_seconds`; nothing runs past `deadline`
  // (the end of the pass the connection serves).
  int transfer_seconds = 900;
  int slow_bytes = 64;
  int slow_seconds = 60;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

struct FtpEntry {
  std::string name;  // as the server sent it (not yet checked)
  bool folder = false;
  int64_t modified = -1;  // seconds since 1970 (UTC); -1 when the server gave none
  int64_t size = -1;      // bytes; -1 when the server gave none
};

class FtpClient {
 public:
  virtual ~FtpClient() = default;

  // Each operation returns false with `error` set to a readable reason: the
  // file it concerns and the server's reply or the local error.
  virtual bool Connect(const FtpServer& server, std::string& error) = 0;
  // The entries of `folder` ("/" for the root), read fresh from the server.
  virtual bool List(const std::string& folder, std::vector<FtpEntry>& entries,
                    std::string& error) = 0;
  virtual bool MakeFolder(const std::string& folder, std::string& error) = 0;
  virtual bool Upload(const std::string& local_path, const std::string& remote_path,
                      std::string& error) = 0;
  // Writes the remote file to `local_path` (a temporary name in its folder,
  // renamed when complete).
  virtual bool Download(const std::string& remote_path, const std::string& local_path,
                        std::string& error) = 0;
  virtual bool Remove(const std::string& remote_path, std::string& error) = 0;
  // Gives `from` the name `to` (replacing a file of that name).
  virtual bool Rename(const std::string& from, const std::string& to, std::string& error) = 0;
  // The size and time of one file as the server has them now (-1 for what
  // it does not tell).
  virtual bool Stat(const std::string& remote_path, FtpEntry& entry, std::string& error) = 0;
  virtual void Close() = 0;
};

// The client that speaks to real servers (active mode, binary).
std::unique_ptr<FtpClient> MakeCurlFtpClient();

}  // namespace corv
