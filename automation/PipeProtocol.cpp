/*
 * Turns the request FIFO's byte stream into frames, runs each request against the remote control
 * and encodes the answer. PipeFrameReader buffers one frame across calls: Wanted sizes the next
 * read, Feed stores the bytes, and Take hands the frame over and empties the buffer, without which
 * Feed accepts nothing more. ServePipeRequest then picks the action by the code byte and wraps its
 * body with EncodePipeFrame under the same code.
 */
#include "automation/PipeProtocol.h"

#include <algorithm>

#include "automation/RemoteControl.h"

namespace corv {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The first payload byte selects the channel; an empty payload means channel 0.
int ChannelOf(const PipeFrame& frame) {
  return frame.payload.empty() ? 0 : frame.payload[0];
}

}  // namespace

size_t PipeFrameReader::FrameLength() const {
  return buffer_.size() < 2 ? 0 : static_cast<size_t>(buffer_[0] | (buffer_[1] << 8));
}

// The subtraction cannot wrap: Feed refuses lengths below 3 and never stores bytes past the
// frame's end. With 05 00 buffered the length is 5, so 3 bytes are still wanted.
size_t PipeFrameReader::Wanted() const {
  if (buffer_.size() < 2) return 2 - buffer_.size();
  return FrameLength() - buffer_.size();
}

size_t PipeFrameReader::Feed(std::span<const uint8_t> bytes, int64_t now_ms) {
  refused_ = false;
  // Only a frame's first byte sets the time, so later pieces do not extend the limit DropStale
  // applies.
  if (buffer_.empty() && !bytes.empty()) started_ms_ = now_ms;
  size_t taken = 0;
  while (taken < bytes.size()) {
    const size_t want = Wanted();
    if (want == 0) break;  // a frame is complete and not yet taken
    const size_t n = std::min(want, bytes.size() - taken);
    buffer_.insert(buffer_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(taken),
                   bytes.begin() + static_cast<std::ptrdiff_t>(taken + n));
    taken += n;
    // The length is checked as soon as both its bytes are in, before any of the frame's remainder
    // is stored.
    if (buffer_.size() == 2) {
      const size_t length = FrameLength();
      if (length < kPipeHeaderSize || length > kPipeHeaderSize + kPipePayloadMax) {
        buffer_.clear();
        refused_ = true;
        return taken;
      }
    }
  }
  return taken;
}

bool PipeFrameReader::DropStale(int64_t now_ms) {
  // A complete frame that is waiting for Take is never stale, however old it is.
  if (buffer_.empty() || Wanted() == 0 || now_ms - started_ms_ < kPipePartialFrameMs) return false;
  buffer_.clear();
  return true;
}

std::optional<PipeFrame> PipeFrameReader::Take() {
  if (buffer_.size() < kPipeHeaderSize || Wanted() != 0) return std::nullopt;
  PipeFrame frame;
  frame.code = buffer_[2];
  frame.payload.assign(buffer_.begin() + kPipeHeaderSize, buffer_.end());
  buffer_.clear();
  return frame;
}

std::vector<uint8_t> EncodePipeFrame(uint8_t code, std::span<const uint8_t> payload) {
  std::vector<uint8_t> out;
  out.reserve(kPipeHeaderSize + payload.size());
  PutU16(out, static_cast<uint16_t>(kPipeHeaderSize + payload.size()));
  out.push_back(code);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::optional<std::string> PipePathOf(std::span<const uint8_t> payload) {
  std::string path;
  // Units are read in pairs of bytes, so an odd last byte is ignored.
  for (size_t i = 0; i + 1 < payload.size(); i += 2) {
    char32_t unit = static_cast<char32_t>(payload[i] | (payload[i + 1] << 8));
    if (unit == 0) return path;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < payload.size()) {
      const char32_t low = static_cast<char32_t>(payload[i + 2] | (payload[i + 3] << 8));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600. The extra step skips the low half.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; the unit after it is decoded on its own in the next
        // round.
        unit = 0xFFFD;
      }
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    AppendUtf8(path, unit);
  }
  return std::nullopt;
}

PipeReply ServePipeRequest(const PipeFrame& frame, RemoteControl& control) {
  PipeReply reply;
  std::vector<uint8_t> body;
  switch (frame.code) {
    case pipe_code::kLoadControlFile: {
      const std::optional<std::string> path = PipePathOf(frame.payload);
      // An unterminated path, an empty path and a failed load all answer 0.
      const bool loaded = path && !path->empty() && control.LoadControlFile(*path);
      body.push_back(loaded ? 1 : 0);
      reply.debug_line = "Sent reply to load control file";
      break;
    }
    case pipe_code::kIsDataAvailable: {
      // The count travels in 16 bits, so a larger one is capped at 65535 instead of wrapping.
      const int count = std::min(control.IsDataAvailable(ChannelOf(frame)), 0xFFFF);
      PutU16(body, static_cast<uint16_t>(count));
      reply.debug_line = "Sent reply to is data available";
      break;
    }
    case pipe_code::kReadData: {
      const int ch = ChannelOf(frame);
      // At 4 bytes a sample, 250 samples make 1000 bytes, within the 1052-byte payload limit.
      // Samples beyond that are left for later requests.
      const int n = std::min(control.IsDataAvailable(ch), kPipeReadDataMax);
      body.reserve(static_cast<size_t>(n) * 4);
      for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint32_t>(control.ReadData(ch));
        // The lowest byte goes first: 0x01020304 is sent as 04 03 02 01.
        for (int b = 0; b < 4; ++b) body.push_back(static_cast<uint8_t>(v >> (8 * b)));
      }
      reply.debug_line = "Sent reply to read data";
      break;
    }
    case pipe_code::kGetRunning:
      body.push_back(static_cast<uint8_t>(control.Running(ChannelOf(frame)) & 0xFF));
      reply.debug_line = "Sent reply to get running";
      break;
    case pipe_code::kSetRunning:
      // A payload under 2 bytes changes nothing, yet the header-only reply is still sent.
      if (frame.payload.size() >= 2) control.SetRunning(frame.payload[0], frame.payload[1] != 0);
      reply.debug_line = "Sent reply to set running";
      break;
    case pipe_code::kAlive:
      body.push_back(8);
      body.push_back(control.Alive());
      reply.debug_line = "Sent reply";
      break;
    default:
      // Returning before the encoding leaves the bytes empty, which the server takes as no reply.
      return reply;
  }
  reply.bytes = EncodePipeFrame(frame.code, body);
  return reply;
}

}  // namespace corv
