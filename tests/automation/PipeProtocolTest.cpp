// The request/reply frames of remote control, served by the engine with its
// tick, and through the FIFOs by a client in another process.

#include "automation/PipeProtocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "automation/PipeServer.h"
#include "automation/RemoteControl.h"
#include "tests/acquisition/SimulatorFixture.h"

namespace corv::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t code, Bytes payload = {}) {
  return EncodePipeFrame(code, payload);
}

// The path as a load request carries it: UTF-16LE with its terminating 0.
Bytes Utf16Path(const std::string& path, bool terminated = true) {
  Bytes out;
  for (const char c : path) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  if (terminated) out.insert(out.end(), {0, 0});
  return out;
}

class PipeProtocolTest : public SimulatorFixture {
 protected:
  PipeProtocolTest() {
    ctx.hooks.serve_pipe_request = [this] { server.Poll(); };
  }

  // Serves one request the way a tick does, without the FIFOs.
  Bytes Serve(const Bytes& request) {
    PipeFrameReader reader;
    EXPECT_EQ(reader.Feed(request), request.size());
    const auto frame = reader.Take();
    EXPECT_TRUE(frame.has_value());
    return frame ? ServePipeRequest(*frame, control).bytes : Bytes{};
  }

  // `count` stored samples 0, 1, 2, ... on channel `k`, none read yet.
  void Store(int k, int count) {
    Channel& c = channels[k];
    ASSERT_TRUE(channels.AllocateSampleBuffer(c, count + 10, host));
    for (int i = 0; i < count; ++i) c.samples[static_cast<size_t>(i)] = i - 5;
    c.sample_count = count;
  }

  std::vector<std::string> loaded;
  RemoteControl control{ctx, [this](const std::string& path) {
                          loaded.push_back(path);
                          return path == "GOOD.CON";
                        }};
  PipeServer server{control, host, clock};
};

TEST_F(PipeProtocolTest, RepliesToEachCode) {
  Store(0, 7);
  channels[0].running = 1;
  channels[4].running = 1;
  struct Case {
    const char* name;
    Bytes request;
    Bytes reply;
  };
  const Case cases[] = {
      {"available, as four raw bytes", {0x04, 0x00, 0x03, 0x01}, {0x05, 0x00, 0x03, 7, 0}},
      {"available on channel 5", Frame(3, {5}), {0x05, 0x00, 0x03, 0, 0}},
      {"available on channel 0", Frame(3, {0}), {0x05, 0x00, 0x03, 0, 0}},
      {"available without a channel", Frame(3), {0x05, 0x00, 0x03, 0, 0}},
      {"running on channel 1", Frame(5, {1}), {0x04, 0x00, 0x05, 1}},
      {"running on channel 5 answers 0", Frame(5, {5}), {0x04, 0x00, 0x05, 0}},
      {"read from channel 9", Frame(4, {9}), {0x03, 0x00, 0x04}},
      {"set running on channel 6", Frame(6, {6, 1}), {0x03, 0x00, 0x06}},
      {"an unknown code", Frame(2, {1}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Serve(c.request), c.reply) << c.name;
  // Loads, with no run under way.
  channels[0].running = channels[4].running = 0;
  const Case loads[] = {
      {"load a good file", Frame(1, Utf16Path("GOOD.CON")), {0x04, 0x00, 0x01, 1}},
      {"load a missing file", Frame(1, Utf16Path("NONE.CON")), {0x04, 0x00, 0x01, 0}},
      {"load without its 0", Frame(1, Utf16Path("GOOD.CON", false)), {0x04, 0x00, 0x01, 0}},
      {"load an empty path", Frame(1, {0, 0}), {0x04, 0x00, 0x01, 0}},
  };
  for (const Case& c : loads) EXPECT_EQ(Serve(c.request), c.reply) << c.name;
  // The unterminated path never reached the loader.
  EXPECT_EQ(loaded, (std::vector<std::string>{"GOOD.CON", "NONE.CON"}));
  // Channel 6 was not started: numbers outside 1..4 change nothing.
  EXPECT_FALSE(channels[1].running);
}

TEST_F(PipeProtocolTest, AliveCountsUpFromZero) {
  for (uint8_t n : {0, 1, 2, 3}) EXPECT_EQ(Serve(Frame(28)), (Bytes{0x05, 0x00, 0x1C, 0x08, n}));
}

TEST_F(PipeProtocolTest, ReadDataHandsOutAtMost250SamplesAndMovesOn) {
  Store(1, 280);
  const Bytes first = Serve(Frame(4, {2}));
  ASSERT_EQ(first.size(), 1003u);
  EXPECT_EQ(first[0] | (first[1] << 8), 1003);
  EXPECT_EQ(first[2], 4);
  // Samples are signed and little-endian: the first is -5.
  EXPECT_EQ((Bytes{first.begin() + 3, first.begin() + 7}), (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Serve(Frame(3, {2})), (Bytes{0x05, 0x00, 0x03, 30, 0}));
  const Bytes second = Serve(Frame(4, {2}));
  ASSERT_EQ(second.size(), 123u);
  EXPECT_EQ(second[0], 123);
  EXPECT_EQ(second[3], 250 - 5);  // sample 250
  EXPECT_EQ(Serve(Frame(4, {2})), (Bytes{0x03, 0x00, 0x04}));
  // One at a time through the control object: nothing left reads 0 like a
  // sample of 0; the count tells them apart.
  EXPECT_EQ(control.ReadData(2), 0);
  EXPECT_EQ(control.IsDataAvailable(2), 0);
  channels[1].samples[280] = 42;
  channels[1].sample_count = 285;
  EXPECT_EQ(control.ReadData(2), 42);
  EXPECT_EQ(control.IsDataAvailable(2), 4);
  // A new run starts reading from its first sample.
  Store(1, 3);
  EXPECT_EQ(control.IsDataAvailable(2), 3);
}

TEST_F(PipeProtocolTest, ReaderRefusesBadLengthsAndKeepsPartialFrames) {
  struct Case {
    const char* name;
    std::vector<Bytes> pieces;   // fed one after the other
    std::vector<uint8_t> codes;  // frames taken, in order
  };
  Bytes longest(3 + kPipePayloadMax, 0);
  longest[0] = static_cast<uint8_t>(longest.size() & 0xFF);
  longest[1] = static_cast<uint8_t>(longest.size() >> 8);
  longest[2] = 9;
  const Case cases[] = {
      {"one byte at a time", {{0x04}, {0x00}, {0x03}, {0x01}}, {3}},
      {"header only", {{0x03, 0x00, 28}}, {28}},
      {"the longest payload", {longest}, {9}},
      {"length 2, then a good frame", {{0x02, 0x00}, {0x04, 0x00, 0x05, 0x01}}, {5}},
      {"length 0, then a good frame", {{0x00, 0x00, 0x03}, {0x03, 0x00, 28}}, {28}},
      {"one byte too long", {{0x20, 0x04}, {0x03, 0x00, 28}}, {28}},
      {"two frames in one piece", {{0x03, 0x00, 28, 0x04, 0x00, 0x05, 0x02}}, {28, 5}},
  };
  for (const Case& c : cases) {
    PipeFrameReader reader;
    std::vector<uint8_t> codes;
    for (const Bytes& piece : c.pieces) {
      std::span<const uint8_t> rest(piece);
      while (!rest.empty()) {
        const size_t taken = reader.Feed(rest);
        if (auto frame = reader.Take()) codes.push_back(frame->code);
        // A refusal drops what was waiting with it.
        if (taken == 0 || reader.refused()) break;
        rest = rest.subspan(taken);
      }
    }
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

TEST_F(PipeProtocolTest, SettingRunningStartsTheChannelsGroup) {
  WriteSimulatorSettings(Flat(1, 5000));
  SetUpChannels({0, 1, 2}, 10, 1000);
  channels[1].group = 1;
  channels[2].group = 2;
  Initialize();
  // Channel 3 is in group 2: group 1 starts.
  EXPECT_EQ(Serve(Frame(6, {3, 1})), (Bytes{0x03, 0x00, 0x06}));
  EXPECT_TRUE(channels[1].running);
  EXPECT_FALSE(channels[2].running);
  EXPECT_FALSE(channels[0].running);
  Serve(Frame(6, {1, 1}));
  EXPECT_TRUE(channels[0].running);
  // No start of group 0 while the autosampler queue runs.
  Serve(Frame(6, {1, 0}));
  EXPECT_FALSE(channels[0].running);
  ctx.hooks.queue_state = [] { return 1; };
  Serve(Frame(6, {1, 1}));
  EXPECT_FALSE(channels[0].running);
  Serve(Frame(6, {2, 0}));
  EXPECT_FALSE(channels[1].running);
}

// A load during a run would change the run under way (its file name, rate
// and channels): refused while any group runs, by the pipe and D-Bus alike.
TEST_F(PipeProtocolTest, LoadIsRefusedWhileAnyGroupRuns) {
  WriteSimulatorSettings(Flat(1, 5000));
  SetUpChannels({0, 1}, 10, 1000);
  channels[1].group = 2;
  Initialize();
  const Bytes load = Frame(1, Utf16Path("GOOD.CON"));
  struct Case {
    const char* name;
    int group;  // started before the load, -1 for none
    uint8_t reply;
  };
  const Case cases[] = {
      {"timebase 1 running", 0, 0},
      {"timebase 3 running", 2, 0},
      {"nothing running", -1, 1},
  };
  for (const Case& c : cases) {
    loaded.clear();
    if (c.group >= 0) {
      ASSERT_TRUE(StartGroup(ctx, c.group, true)) << c.name;
    }
    EXPECT_EQ(Serve(load), (Bytes{0x04, 0x00, 0x01, c.reply})) << c.name;
    EXPECT_EQ(loaded.size(), c.reply) << c.name;
    if (c.group >= 0) StopGroup(ctx, c.group, false);
  }
  int refusals = 0;
  for (const HostCall& call : host.CallsOf(HostCallKind::Trace))
    refusals += call.text.starts_with("Remote load of a control file refused: timebase ");
  EXPECT_EQ(refusals, 2);
}

// What the client process does; a failed check ends it with that step's
// number, so that the test can say which one failed.
class FifoClient {
 public:
  explicit FifoClient(const std::string& folder) : folder_(folder) {}
  ~FifoClient() { Disconnect(); }

  bool Connect() {
    // The reply end first: the server writes a reply only to a reader.
    reply_ = ::open((folder_ + "/CorvantilePipeRespond").c_str(), O_RDONLY | O_NONBLOCK);
    request_ = ::open((folder_ + "/CorvantilePipe").c_str(), O_WRONLY | O_NONBLOCK);
    return reply_ >= 0 && request_ >= 0;
  }
  void CloseReplyEnd() {
    if (reply_ >= 0) ::close(reply_);
    reply_ = -1;
  }
  void Disconnect() {
    if (reply_ >= 0) ::close(reply_);
    if (request_ >= 0) ::close(request_);
    reply_ = request_ = -1;
  }
  bool Send(const Bytes& bytes) {
    return ::write(request_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // One whole reply, or nothing after a few seconds.
  Bytes Receive() {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      uint8_t buf[2048];
      const ssize_t n = ::read(reply_, buf, sizeof buf);
      if (n > 0) got.insert(got.end(), buf, buf + n);
      if (got.size() >= 2 && got.size() >= static_cast<size_t>(got[0] | (got[1] << 8))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }
  Bytes Ask(const Bytes& request) { return Send(request) ? Receive() : Bytes{}; }
  // What the reply FIFO holds now, without waiting.
  Bytes Waiting() {
    uint8_t buf[2048];
    const ssize_t n = ::read(reply_, buf, sizeof buf);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
  }

 private:
  std::string folder_;
  int reply_ = -1, request_ = -1;
};

int ClientSteps(const std::string& folder) {
  FifoClient client(folder);
  if (!client.Connect()) return 1;
  if (client.Ask(Frame(28)) != Bytes{0x05, 0x00, 0x1C, 0x08, 0}) return 2;
  // A frame in two writes is read as one (across ticks in the test of
  // half frames, where the test drives the clock).
  if (!client.Send({0x04, 0x00})) return 3;
  if (client.Ask({0x03, 0x01}).size() != 5) return 4;
  // A refused length; the next frame is served.
  if (!client.Send({0x01, 0x00, 0x03})) return 5;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (client.Ask(Frame(28)) != Bytes{0x05, 0x00, 0x1C, 0x08, 1}) return 6;
  // Start channel 2's run and stream its samples while it grows.
  if (client.Ask(Frame(6, {2, 1})) != Bytes{0x03, 0x00, 0x06}) return 7;
  std::vector<int32_t> samples;
  while (samples.size() < 100) {
    const Bytes r = client.Ask(Frame(4, {2}));
    if (r.size() < 3 || r.size() != static_cast<size_t>(r[0] | (r[1] << 8))) return 8;
    for (size_t i = 3; i + 3 < r.size(); i += 4)
      samples.push_back(static_cast<int32_t>(r[i] | (r[i + 1] << 8) | (r[i + 2] << 16) |
                                             (static_cast<uint32_t>(r[i + 3]) << 24)));
  }
  for (int32_t s : samples)
    if (s != 5000) return 9;
  // Gone and back: served again, the counter goes on.
  client.Disconnect();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!client.Connect()) return 10;
  if (client.Ask(Frame(28)) != Bytes{0x05, 0x00, 0x1C, 0x08, 2}) return 11;
  if (client.Ask(Frame(6, {2, 0})) != Bytes{0x03, 0x00, 0x06}) return 12;
  // A reply to nobody (the reply end closed) is lost; the program goes on.
  client.CloseReplyEnd();
  if (!client.Send(Frame(28))) return 13;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  client.Disconnect();
  if (!client.Connect()) return 14;
  if (client.Ask(Frame(28)) != Bytes{0x05, 0x00, 0x1C, 0x08, 4}) return 15;
  return 0;
}

TEST_F(PipeProtocolTest, ClientProcessDrivesTheEngineThroughTheFifos) {
  WriteSimulatorSettings(Flat(1, 5000));
  SetUpChannels({1}, 10, 10000);
  Initialize();
  const std::string folder = dir.File("run");
  server.Open(folder);
  ASSERT_TRUE(server.open());
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((folder + "/CorvantilePipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) ::_exit(ClientSteps(folder));
  int status = -1;
  // The engine ticks until the client is done (and at most for a while).
  for (int i = 0; i < 20000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
    clock.Advance(250);
    HandleTickMessage(ctx);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (status == -1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "client step " << WEXITSTATUS(status);
  EXPECT_FALSE(channels[1].running);
  int received = 0;
  for (const HostCall& call : host.calls())
    if (call.kind == HostCallKind::Trace && call.text == "Received request") ++received;
  EXPECT_GT(received, 8);

  server.Close();
  EXPECT_FALSE(std::filesystem::exists(folder + "/CorvantilePipe"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/CorvantilePipeRespond"));
}

// A client dies after the first bytes of a frame while another keeps the
// request FIFO open: its half frame must not swallow the other's requests.
TEST_F(PipeProtocolTest, HalfFrameOfADeadClientIsDroppedAndTheOtherIsServed) {
  const std::string folder = dir.File("run");
  server.Open(folder);
  ASSERT_TRUE(server.open());
  FifoClient alive_client(folder);
  ASSERT_TRUE(alive_client.Connect());
  // A frame whose rest comes a few ticks later, within the limit, is served.
  ASSERT_TRUE(alive_client.Send({0x03, 0x00}));
  for (int tick = 0; tick < 3; ++tick) {
    clock.Advance(250);
    server.Poll();
  }
  ASSERT_TRUE(alive_client.Send({28}));
  server.Poll();
  ASSERT_EQ(alive_client.Receive(), (Bytes{0x05, 0x00, 0x1C, 0x08, 0}));

  // The dying client: the length of a long frame and its code, then gone.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open((folder + "/CorvantilePipe").c_str(), O_WRONLY | O_NONBLOCK);
    const uint8_t half[] = {0x04, 0x04, 0x03};
    ::_exit(fd >= 0 && ::write(fd, half, sizeof half) == 3 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // The other client asks every tick; after a second at most it is answered
  // again, and from then on every request gets its reply.
  int answered_after = -1;
  for (int tick = 0; tick < 12 && answered_after < 0; ++tick) {
    ASSERT_TRUE(alive_client.Send(Frame(28)));
    clock.Advance(250);
    server.Poll();
    if (!alive_client.Waiting().empty()) answered_after = tick;
  }
  EXPECT_GE(answered_after, 0) << "the half frame swallowed every request";
  EXPECT_LE(answered_after, 6);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(alive_client.Send(Frame(28)));
    clock.Advance(250);
    server.Poll();
    const Bytes reply = alive_client.Receive();
    ASSERT_EQ(reply.size(), 5u) << i;
    EXPECT_EQ(reply[2], 0x1C) << i;
  }
  int dropped = 0;
  for (const HostCall& call : host.CallsOf(HostCallKind::Trace))
    dropped += call.text == "Dropped an unfinished request";
  EXPECT_EQ(dropped, 1);
}

// A second installation of the same user: the usual names stay with the
// first, the second gets FIFOs of its own (said in the trace, no warning).
TEST_F(PipeProtocolTest, SecondInstallationGetsFifosOfItsOwn) {
  const std::string folder = dir.File("run");
  const std::string first_dir = dir.File("first"), second_dir = dir.File("second");
  server.Open(folder, first_dir);
  ASSERT_TRUE(server.open());
  EXPECT_EQ(server.folder(), folder);
  HeadlessHost second_host;
  PipeServer second(control, second_host, clock);
  second.Open(folder, second_dir);
  ASSERT_TRUE(second.open());
  EXPECT_EQ(second.folder(), InstallationPipeFolder(folder, second_dir));
  EXPECT_NE(second.folder(), folder);
  EXPECT_TRUE(second_host.CallsOf(HostCallKind::Warn).empty());
  ASSERT_EQ(second_host.CallsOf(HostCallKind::Trace).size(), 1u);
  EXPECT_TRUE(second_host.CallsOf(HostCallKind::Trace)[0].text.starts_with(
      "Remote control pipes of this installation are in " + second.folder()));
  // Each folder says whose it is, so that a client can find either.
  EXPECT_EQ(ServedInstallation(folder), InstallationKey(first_dir));
  EXPECT_EQ(ServedInstallation(second.folder()), InstallationKey(second_dir));
  for (PipeServer* s : {&server, &second}) {
    FifoClient client(s->folder());
    ASSERT_TRUE(client.Connect()) << s->folder();
    ASSERT_TRUE(client.Send(Frame(28)));
    s->Poll();
    EXPECT_EQ(client.Receive().size(), 5u) << s->folder();
  }
  // Both taken: this program goes on without FIFOs, and says so.
  HeadlessHost third_host;
  PipeServer third(control, third_host, clock);
  third.Open(folder, second_dir);
  EXPECT_FALSE(third.open());
  EXPECT_TRUE(third_host.CallsOf(HostCallKind::Warn).empty());
  second.Close();
  EXPECT_EQ(ServedInstallation(InstallationPipeFolder(folder, second_dir)), "");
}

TEST_F(PipeProtocolTest, OpenRefusesWhatItDoesNotOwn) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*prepare)(const std::string& folder);
    bool request_open;  // the request FIFO is served
    int warnings;
  };
  const Case cases[] = {
      {"a fresh folder", [](const std::string&) {}, true, 0},
      {"a leftover FIFO",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0700);
         ::mkfifo((f + "/CorvantilePipe").c_str(), 0600);
       },
       true, 0},
      {"a plain file",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0700);
         WriteFileBytes(f + "/CorvantilePipe", "x");
       },
       false, 1},
      {"a folder others may enter",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0755);
         ::chmod(f.c_str(), 0755);
       },
       false, 2},
      {"a link to a folder",
       [](const std::string& f) {
         fs::create_directory(f + ".real");
         fs::permissions(f + ".real", fs::perms::owner_all);
         fs::create_directory_symlink(f + ".real", f);
       },
       false, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = dir.File("run" + std::to_string(n++));
    c.prepare(folder);
    HeadlessHost quiet;
    PipeServer other(control, quiet, clock);
    other.Open(folder);
    EXPECT_EQ(other.open(), c.request_open) << c.name;
    int warnings = 0;
    for (const HostCall& call : quiet.calls()) warnings += call.kind == HostCallKind::Warn;
    EXPECT_EQ(warnings, c.warnings) << c.name;
    if (c.request_open) {
      // A second program on the same folder is refused while this one serves.
      HeadlessHost second_host;
      PipeServer second(control, second_host, clock);
      second.Open(folder);
      EXPECT_FALSE(second.open()) << c.name;
      ASSERT_EQ(second_host.calls().size(), 2u);
      EXPECT_EQ(second_host.calls()[0].text, "CreateNamedPipe failed");
      EXPECT_EQ(second_host.calls()[1].text, "CreateNamedPipe (Respond) failed");
      // ...and its refusal did not remove the first one's FIFOs.
      EXPECT_TRUE(fs::exists(folder + "/CorvantilePipe")) << c.name;
    }
  }
}

}  // namespace
}  // namespace corv::test
