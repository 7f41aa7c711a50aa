#include "automation/PipeClient.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "automation/PipeServer.h"

namespace corv {

bool PipeClient::Connect(const std::string& folder) {
  Disconnect();
  reply_fd_ = ::open((folder + "/" + kReplyFifoName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Non-blocking: with no program reading, the open fails instead of waiting.
  request_fd_ =
      ::open((folder + "/" + kRequestFifoName).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (reply_fd_ < 0 || request_fd_ < 0) {
    Disconnect();
    return false;
  }
  return true;
}

void PipeClient::Disconnect() {
  if (reply_fd_ >= 0) ::close(reply_fd_);
  if (request_fd_ >= 0) ::close(request_fd_);
  reply_fd_ = request_fd_ = -1;
}

std::vector<uint8_t> PipeClient::Ask(const std::vector<uint8_t>& request, int timeout_ms) {
  std::vector<uint8_t> reply;
  if (request_fd_ < 0) return reply;
  uint8_t buf[4096];
  while (::read(reply_fd_, buf, sizeof buf) > 0) {
  }
  if (::write(request_fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
    return reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = ::read(reply_fd_, buf, sizeof buf);
    if (n > 0) reply.insert(reply.end(), buf, buf + n);
    if (reply.size() >= 2 && reply.size() >= static_cast<size_t>(reply[0] | (reply[1] << 8)))
      return reply;
    // Until the program has written its first reply the FIFO reads as ended,
    // so a poll would return at once: wait a little instead.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

}  // namespace corv
