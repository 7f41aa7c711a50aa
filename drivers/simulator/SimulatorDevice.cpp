/*
 * Plays an acquisition driver whose readings are computed on demand from the clock. Init loads the
 * settings and sets the time origin; each ReadData call then works out how many readings are due
 * since that origin and hands over those not yet delivered. SetRunStatus moves a channel's time
 * axis without touching its delivery count. Remote starts are latched per group until RemoteStart
 * asks for them. ReadData and RemoteStart return false until an Init has succeeded.
 */
#include "SimulatorDevice.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace corv::sim {

namespace {

// A driver buffers a limited stretch of readings: a caller that stalls for
// longer loses the oldest.
constexpr int64_t kBufferedSeconds = 600;

// The error_code overload reports a failed lookup as false instead of throwing; an empty path
// means the feature is off.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

int64_t SimulatorDevice::Now() const {
  if (time_source_ != nullptr) return time_source_(time_context_);
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SimulatorDevice::Log(const std::string& line) const {
  if (settings_.log_path.empty()) return;
  std::ofstream out(settings_.log_path, std::ios::app);
  out << line << '\n';
}

bool SimulatorDevice::Init(int32_t port, int32_t rate, const std::array<int32_t, kChannels>& on,
                           const std::string& settings_path) {
  // Loaded before the first Log call, which takes its path from these settings.
  settings_ = LoadSimulatorSettings(settings_path);
  std::string flags;
  for (int32_t f : on) flags += f ? '1' : '0';
  Log("init port=" + std::to_string(port) + " rate=" + std::to_string(rate) + " on=" + flags);
  // Cleared before the failure exit, so a failed init also ends an earlier successful one.
  initialised_ = false;
  if (settings_.fail_init) return false;
  rate_ = rate >= 1 && rate <= 1000 ? rate : 1;
  on_ = on;
  init_ms_ = Now();
  delivered_.fill(0);
  for (int k = 0; k < kChannels; ++k)
    if (!in_run_[static_cast<size_t>(k)]) run_start_ms_[static_cast<size_t>(k)] = init_ms_;
  remote_pending_.fill(false);
  scheduled_fires_ = 0;
  noise_.Reseed(settings_.seed);
  initialised_ = true;
  return true;
}

void SimulatorDevice::Close() {
  Log("close");
  initialised_ = false;
}

bool SimulatorDevice::Failing() const {
  return FileExists(settings_.fail_file);
}

bool SimulatorDevice::ReadData(CorvReadingCallback callback) {
  if (!initialised_ || Failing()) return false;
  const int64_t now = Now();
  // Counted from the origin rather than from the previous call, so truncation never accumulates:
  // 2550 ms at 10 Hz makes 25 readings due, and the rest counts towards the next call.
  const int64_t due = now > init_ms_ ? (now - init_ms_) * rate_ / 1000 : 0;
  for (int k = 0; k < kChannels; ++k) {
    if (!on_[static_cast<size_t>(k)]) continue;
    int64_t& delivered = delivered_[static_cast<size_t>(k)];
    // At 10 Hz the buffer holds 6000 readings. With 7000 due and 500 delivered, the count jumps to
    // 1000 and 500 readings are skipped.
    if (due - delivered > kBufferedSeconds * rate_) delivered = due - kBufferedSeconds * rate_;
    const ChannelModel& model = settings_.channels[static_cast<size_t>(k)];
    for (; delivered < due; ++delivered) {
      // The time comes from the reading's index, not from the moment of the call, so a late caller
      // still gets correctly spaced points: index 25 at 10 Hz lies 2500 ms after init.
      const int64_t at_ms = init_ms_ + delivered * 1000 / rate_;
      const double t_min =
          static_cast<double>(at_ms - run_start_ms_[static_cast<size_t>(k)]) / 60000.0;
      callback(k, Reading(model, t_min, noise_));
    }
  }
  return true;
}

void SimulatorDevice::ClearRelays() {
  relays_.fill(0);
  Log("clear_relays");
}

void SimulatorDevice::SwitchRelay(int32_t relay, int32_t on) {
  if (relay >= 0 && relay < static_cast<int32_t>(relays_.size()))
    relays_[static_cast<size_t>(relay)] = on != 0;
  Log("switch_relay " + std::to_string(relay) + " " + std::to_string(on));
}

void SimulatorDevice::SendTemp(int32_t value, int32_t channel) {
  Log("send_temp " + std::to_string(value) + " " + std::to_string(channel));
}

void SimulatorDevice::CollectRemoteStarts() {
  if (FileExists(settings_.remote_start_file)) {
    // The file names the groups that fire ("0", "13"...); an empty file fires all.
    std::ifstream in(settings_.remote_start_file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ec;
    // Removed once read, so that one trigger file fires once and not at every poll.
    std::filesystem::remove(settings_.remote_start_file, ec);
    bool any = false;
    for (char c : text) {
      if (c >= '0' && c < '0' + kGroups) {
        remote_pending_[static_cast<size_t>(c - '0')] = true;
        any = true;
      }
    }
    if (!any) remote_pending_.fill(true);
  }
  if (settings_.remote_start_every_s > 0) {
    const auto period_ms = static_cast<int64_t>(settings_.remote_start_every_s * 1000);
    // Whole periods since init: with a 5 s period, 12 s gives 2. Several periods missed between
    // polls merge into one pending start.
    const int64_t fires = period_ms > 0 ? (Now() - init_ms_) / period_ms : 0;
    if (fires > scheduled_fires_) {
      scheduled_fires_ = fires;
      remote_pending_.fill(true);
    }
  }
}

bool SimulatorDevice::RemoteStart(int32_t group) {
  if (!initialised_ || group < 0 || group >= kGroups) return false;
  CollectRemoteStarts();
  const bool fired = remote_pending_[static_cast<size_t>(group)];
  // Only the queried group is cleared; the others keep their pending start until they are asked
  // for.
  remote_pending_[static_cast<size_t>(group)] = false;
  return fired;
}

void SimulatorDevice::SetRunStatus(int32_t status, int32_t channel) {
  if (channel >= 0 && channel < kChannels) {
    const auto k = static_cast<size_t>(channel);
    // A status other than 1 ends the run but leaves the axis where it was, so time keeps counting
    // from the old start until the next init or run.
    in_run_[k] = status == 1;
    if (status == 1) run_start_ms_[k] = Now();
  }
  Log("set_run_status " + std::to_string(status) + " " + std::to_string(channel));
}

}  // namespace corv::sim
