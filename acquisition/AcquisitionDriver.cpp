/*
 * Finds the driver's exports by name in a library loaded at run time and guards every later call
 * through them. Initialize goes through Load and CallInit, and only a successful init sets ready_,
 * which the hardware calls test together with their own export pointer. Forget undoes all of it,
 * so the next Initialize starts from loading again.
 */
#include "acquisition/AcquisitionDriver.h"

#include <sys/stat.h>

#include <cstdlib>

#include "core/Messages.h"
#include "platform/Host.h"

namespace corv {

namespace {

template <typename Fn>
Fn Lookup(LoadedLibrary& library, const char* name) {
  return reinterpret_cast<Fn>(library.Symbol(name));
}

}  // namespace

AcquisitionDriver::~AcquisitionDriver() {
  // The pump links may already be gone when the driver goes.
  close_pump_links_ = nullptr;
  Forget();
}

bool AcquisitionDriver::Initialize(const DriverRequest& request, Host& host) {
  // A new port needs a fresh library: with port_ 1 and a request for port 2, the driver is closed
  // and unloaded here and loaded again below. A changed library_path alone does not cause this, so
  // a caller that switches libraries must call Forget first.
  if (library_ != nullptr && initialised_once_ && request.port != port_) Forget();
  // Cleared before init, so a failed attempt leaves the hardware calls inert. The library stays
  // loaded, and a retry goes straight to CallInit.
  ready_ = false;
  if (library_ == nullptr && !Load(request, host)) return false;
  if (!CallInit(request)) return false;
  port_ = request.port;
  initialised_once_ = true;
  ready_ = true;
  if (open_pump_links_) open_pump_links_();
  return true;
}

bool AcquisitionDriver::Load(const DriverRequest& request, Host& host) {
  std::string error;
  // With an empty path the loader is not asked and error stays empty, which leads to the not-found
  // warning below.
  if (!request.library_path.empty()) library_ = loader_.Load(request.library_path, error);
  if (library_ == nullptr) {
    // A file that is there but does not load gets the loader's reason, not
    // "not found".
    struct stat st {};
    if (!error.empty() && ::stat(request.library_path.c_str(), &st) == 0) {
      host.Warn(Message(msg::kNotADriverLibrary,
                        {std::string_view(request.library_name), std::string_view(error)}));
      return false;
    }
    if (!error.empty()) host.Trace(error);
    host.Warn(Message(msg::kLibraryNotFound, {std::string_view(request.library_name)}));
    return false;
  }
  LoadedLibrary& lib = *library_;
  using namespace driver_abi;
  exports_.init_device6 = Lookup<CorvInitDevice6Fn>(lib, kInitDevice6);
  exports_.init_device = Lookup<CorvInitDeviceFn>(lib, kInitDevice);
  exports_.close_device = Lookup<CorvCloseDeviceFn>(lib, kCloseDevice);
  exports_.read_data = Lookup<CorvReadDataFn>(lib, kReadData);
  exports_.clear_relays = Lookup<CorvClearRelaysFn>(lib, kClearRelays);
  exports_.switch_relay = Lookup<CorvSwitchRelayFn>(lib, kSwitchRelay);
  exports_.send_temp = Lookup<CorvSendTempFn>(lib, kSendTemp);
  exports_.get_device_remote_start = Lookup<CorvGetDeviceRemoteStartFn>(lib, kGetDeviceRemoteStart);
  exports_.set_run_status = Lookup<CorvSetRunStatusFn>(lib, kSetRunStatus);
  return true;
}

bool AcquisitionDriver::CallInit(const DriverRequest& request) const {
  if (!request.installation_dir.empty())
    ::setenv(driver_abi::kInstallationDirVariable, request.installation_dir.c_str(), 1);
  const auto& on = request.on;
  if (exports_.init_device6 != nullptr) {
    return exports_.init_device6(request.instance, request.window, request.port, request.rate,
                                 on[0], on[1], on[2], on[3], on[4], on[5]) != 0;
  }
  // The older form takes four flags, so on[4] and on[5] never reach such a driver.
  if (exports_.init_device != nullptr) {
    return exports_.init_device(request.instance, request.window, request.port, request.rate, on[0],
                                on[1], on[2], on[3]) != 0;
  }
  return false;
}

void AcquisitionDriver::Forget() {
  if (library_ == nullptr) return;
  if (exports_.close_device != nullptr) exports_.close_device();
  if (close_pump_links_) close_pump_links_();
  ready_ = false;
  initialised_once_ = false;
  // The pointers lead into the library's code, so they are cleared before it is unloaded.
  exports_ = {};
  library_.reset();
}

bool AcquisitionDriver::ReadData(CorvReadingCallback callback) {
  // The tick takes false as a hardware failure and starts recovery, so a driver that is merely not
  // ready must answer true.
  if (!ready_ || exports_.read_data == nullptr) return true;
  return exports_.read_data(callback) != 0;
}

void AcquisitionDriver::ClearRelays() {
  if (ready_ && exports_.clear_relays != nullptr) exports_.clear_relays();
}

void AcquisitionDriver::SwitchRelay(int relay, bool on) {
  if (ready_ && exports_.switch_relay != nullptr) exports_.switch_relay(relay, on ? 1 : 0);
}

void AcquisitionDriver::SendTemp(int32_t value, int channel) {
  if (ready_ && exports_.send_temp != nullptr) exports_.send_temp(value, channel);
}

bool AcquisitionDriver::RemoteStart(int group) {
  if (!ready_ || exports_.get_device_remote_start == nullptr) return false;
  return exports_.get_device_remote_start(group) != 0;
}

void AcquisitionDriver::SetRunStatus(int status, int channel) {
  if (ready_ && exports_.set_run_status != nullptr) exports_.set_run_status(status, channel);
}

}  // namespace corv
