#pragma once
// The client side of the remote control FIFOs, for scripts and tests: sends
// one request frame and waits a while for its whole reply.

#include <cstdint>
#include <string>
#include <vector>

namespace corv {

class PipeClient {
 public:
  PipeClient() = default;
  ~PipeClient() { Disconnect(); }
  PipeClient(const PipeClient&) = delete;
  PipeClient& operator=(const PipeClient&) = delete;

  // Opens the reply FIFO (first, so that replies have a reader) and the
  // request FIFO in `folder`. False when no program serves them.
  bool Connect(const std::string& folder);
  void Disconnect();
  // Sends `request` and returns the whole reply, or nothing when none came
  // within `timeout_ms`. Replies left over from an earlier client are dropped.
  std::vector<uint8_t> Ask(const std::vector<uint8_t>& request, int timeout_ms = 5000);

 private:
  int reply_fd_ = -1;
  int request_fd_ = -1;
};

}  // namespace corv
