#pragma once
// The binary request/reply frames another program writes to the request
// FIFO and reads from the reply FIFO. A frame is a little-endian 16-bit total
// length (the three header bytes included), a code byte and the payload.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corv {

class RemoteControl;

inline constexpr size_t kPipePayloadMax = 1052;
inline constexpr size_t kPipeHeaderSize = 3;
// ReadData hands out at most this many samples per reply.
inline constexpr int kPipeReadDataMax = 250;
// A frame begun this long ago and still not complete is dropped: its writer
// has died or gone, and what follows it is another client's frame.
inline constexpr int64_t kPipePartialFrameMs = 1000;

namespace pipe_code {
inline constexpr uint8_t kLoadControlFile = 1;
inline constexpr uint8_t kIsDataAvailable = 3;
inline constexpr uint8_t kReadData = 4;
inline constexpr uint8_t kGetRunning = 5;
inline constexpr uint8_t kSetRunning = 6;
inline constexpr uint8_t kAlive = 28;
}  // namespace pipe_code

struct PipeFrame {
  uint8_t code = 0;
  std::vector<uint8_t> payload;
};

// Collects one frame at a time from a byte stream that arrives in pieces.
// It never holds more than one frame: Wanted() says how many bytes complete
// the current one, and Feed() takes no more than that, so later frames stay
// in the FIFO for later ticks. A length below 3 or above 3 + 1052 is refused:
// the reader forgets the frame and starts again with the next bytes given
// (the FIFO side drops what is already waiting in the pipe). So does a frame
// that is not complete within kPipePartialFrameMs of its first byte.
class PipeFrameReader {
 public:
  // Takes bytes from the front of `bytes` up to the end of the current frame
  // (or up to a refused length); returns how many it took. `now_ms` is the
  // time the bytes were read: the first byte of a frame starts its time.
  size_t Feed(std::span<const uint8_t> bytes, int64_t now_ms = 0);
  // Bytes still missing from the current frame (2 while no length is known).
  size_t Wanted() const;
  // The completed frame, once; the reader then waits for the next one.
  std::optional<PipeFrame> Take();
  // Forgets a partial frame (the client went away).
  void Reset() { buffer_.clear(); }
  // Forgets a partial frame begun kPipePartialFrameMs or more before
  // `now_ms`; true when it did.
  bool DropStale(int64_t now_ms);
  bool partial() const { return !buffer_.empty(); }
  // Set by Feed when it refused a length, cleared by the next Feed.
  bool refused() const { return refused_; }

 private:
  size_t FrameLength() const;
  std::vector<uint8_t> buffer_;
  int64_t started_ms_ = 0;  // when the frame's first byte came
  bool refused_ = false;
};

// The frame bytes for `code` and `payload` (payload at most 1052 bytes).
std::vector<uint8_t> EncodePipeFrame(uint8_t code, std::span<const uint8_t> payload);

struct PipeReply {
  std::vector<uint8_t> bytes;  // empty: no reply
  std::string debug_line;      // the "Sent reply..." line
};

// Serves one request; codes without a meaning get no reply.
PipeReply ServePipeRequest(const PipeFrame& frame, RemoteControl& control);

// The path in a load request: UTF-16LE up to its 16-bit 0, as UTF-8.
// Nothing when the 0 is missing from the payload.
std::optional<std::string> PipePathOf(std::span<const uint8_t> payload);

}  // namespace corv
