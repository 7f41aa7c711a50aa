// pipe: a client of the remote control FIFOs of a running program, printing
// the decoded reply of one request.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "automation/PipeClient.h"
#include "automation/PipeProtocol.h"
#include "automation/PipeServer.h"

namespace corv::cli {

namespace {

// Turns one command line into one request frame, sends it to a running program and prints the
// answer as plain numbers. RunPipe first encodes the request, so a wrong argument ends the command
// before any folder is looked at. It then settles which FIFO folder to use, connects, asks once
// and decodes the reply by the code in its third byte. Usage mistakes leave as UsageError, while a
// missing server or reply gives an error line and exit code 1.
std::vector<uint8_t> Utf16Terminated(const std::string& text) {
  // The path goes as UTF-16LE; bytes of multi-byte UTF-8 characters are
  // decoded to their code points.
  std::vector<uint8_t> out;
  // Each pass takes one code point. A lead byte with too few bytes after it matches no branch and
  // goes out as its own value with length 1, so the loop still advances and never reads past the
  // end.
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t cp = b;
    size_t len = 1;
    if (b >= 0xF0 && i + 3 < text.size()) {
      cp = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
           (text[i + 3] & 0x3Fu);
      len = 4;
    } else if (b >= 0xE0 && i + 2 < text.size()) {
      cp = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      len = 3;
    } else if (b >= 0xC0 && i + 1 < text.size()) {
      // The masks strip the UTF-8 marker bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9, which is put as
      // the bytes E9 00.
      cp = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
      len = 2;
    }
    i += len;
    auto put = [&out](char32_t unit) {
      out.push_back(static_cast<uint8_t>(unit & 0xFF));
      out.push_back(static_cast<uint8_t>((unit >> 8) & 0xFF));
    };
    // Code points above 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D
    // and then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  // Two zero bytes form the single UTF-16 terminator; an empty text yields just these.
  out.push_back(0);
  out.push_back(0);
  return out;
}

uint8_t ChannelArg(const CliArgs& args) {
  if (args.positional.size() < 2) throw UsageError{"expected a channel number"};
  // std::stoi throws on text that is no number or does not fit an int, and RunPipe's handler turns
  // that into a usage error. Numbers that fit an int but not a byte, such as -1 or 300, become 0.
  const int ch = std::stoi(args.positional[1]);
  return static_cast<uint8_t>(ch < 0 || ch > 255 ? 0 : ch);
}

}  // namespace

int RunPipe(const CliArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.empty()) throw UsageError{"expected load, available, read, running or alive"};
  const std::string& what = args.positional[0];
  std::vector<uint8_t> request;
  try {
    if (what == "load" && args.positional.size() == 2) {
      request = EncodePipeFrame(pipe_code::kLoadControlFile, Utf16Terminated(args.positional[1]));
    } else if (what == "available" && args.positional.size() == 2) {
      request =
          EncodePipeFrame(pipe_code::kIsDataAvailable, std::vector<uint8_t>{ChannelArg(args)});
    } else if (what == "read" && args.positional.size() == 2) {
      request = EncodePipeFrame(pipe_code::kReadData, std::vector<uint8_t>{ChannelArg(args)});
    } else if (what == "running" && args.positional.size() == 2) {
      // With two arguments "running" asks for the state; with three it sets it.
      request = EncodePipeFrame(pipe_code::kGetRunning, std::vector<uint8_t>{ChannelArg(args)});
    } else if (what == "running" && args.positional.size() == 3) {
      const uint8_t on = args.positional[2] == "1" ? 1 : 0;
      if (args.positional[2] != "0" && args.positional[2] != "1")
        throw UsageError{"running takes 0 or 1"};
      request = EncodePipeFrame(pipe_code::kSetRunning, std::vector<uint8_t>{ChannelArg(args), on});
    } else if (what == "alive" && args.positional.size() == 1) {
      request = EncodePipeFrame(pipe_code::kAlive, {});
    } else {
      throw UsageError{"unknown pipe request or wrong number of arguments"};
    }
  } catch (const std::logic_error&) {
    throw UsageError{"the channel must be a number"};
  }
  // An explicit --folder wins over PipeFolder(); an empty result is caught before connecting.
  std::string folder = args.Option("folder").value_or(PipeFolder());
  if (const auto dir = args.Option("dir"); dir && !folder.empty()) {
    // The first installation serves the usual folder, a second one its own.
    const std::string key = InstallationKey(*dir);
    const std::string own = InstallationPipeFolder(folder, *dir);
    if (ServedInstallation(folder) != key && ServedInstallation(own) != key) {
      err << "corvantile-cli pipe: no program of the installation in " << key << " serves FIFOs\n";
      return 1;
    }
    // The check above has already returned if neither folder serves this installation, so when the
    // usual one does not, its own folder is the one left.
    if (ServedInstallation(folder) != key) folder = own;
  }
  PipeClient client;
  if (folder.empty() || !client.Connect(folder)) {
    err << "corvantile-cli pipe: no program serves the FIFOs in "
        << (folder.empty() ? std::string("$XDG_RUNTIME_DIR/corvantile") : folder) << "\n";
    return 1;
  }
  const std::vector<uint8_t> reply = client.Ask(request);
  if (reply.size() < kPipeHeaderSize) {
    err << "corvantile-cli pipe: no reply\n";
    return 1;
  }
  const auto u16 = [&](size_t at) { return reply[at] | (reply[at + 1] << 8); };
  switch (reply[2]) {
    case pipe_code::kLoadControlFile:
    case pipe_code::kGetRunning:
      // int{} makes the byte print as a number; streamed as uint8_t it would come out as a
      // character.
      if (reply.size() >= 4) out << int{reply[3]} << "\n";
      break;
    case pipe_code::kIsDataAvailable:
      if (reply.size() >= 5) out << u16(3) << "\n";
      break;
    case pipe_code::kReadData:
      // Values are four bytes each, low byte first, from byte 3 on. An 11-byte reply prints two,
      // and a tail shorter than four bytes is left out. The top byte is widened to unsigned before
      // its shift so that bit 31 can be set: FF FF FF FF prints -1.
      for (size_t i = 3; i + 3 < reply.size(); i += 4)
        out << static_cast<int32_t>(reply[i] | (reply[i + 1] << 8) | (reply[i + 2] << 16) |
                                    (static_cast<uint32_t>(reply[i + 3]) << 24))
            << "\n";
      break;
    case pipe_code::kAlive:
      if (reply.size() >= 5) out << int{reply[4]} << "\n";
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace corv::cli
