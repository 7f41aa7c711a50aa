#pragma once
// The acquisition hardware's driver library: loaded at run time, reached
// through its nine exports, and called only while it is ready.
//
// Initialize loads the library when none is loaded (a library already loaded
// is kept while the port stays the same), calls its init function and, on
// success, marks the driver ready. Every other call does nothing while the
// driver is not ready: reading counts as success and a remote start as absent.
// An export the library lacks is treated the same way.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/DriverAbi.h"
#include "acquisition/DriverLibrary.h"

namespace corv {

class Host;

struct DriverRequest {
  std::string library_name;  // for messages
  std::string library_path;  // what the loader opens
  int32_t port = 0;          // channel 1's port number
  int32_t rate = 1;          // channel 1's rate in Hz
  std::array<int32_t, 6> on{};
  void* instance = nullptr;  // the program's module and main window, opaque to the driver
  void* window = nullptr;
  // The installation's folder, told to the driver before init (DriverAbi.h);
  // empty tells nothing.
  std::string installation_dir;
};

class AcquisitionDriver {
 public:
  explicit AcquisitionDriver(LibraryLoader& loader) : loader_(loader) {}
  ~AcquisitionDriver();
  AcquisitionDriver(const AcquisitionDriver&) = delete;
  AcquisitionDriver& operator=(const AcquisitionDriver&) = delete;

  // The pump links (relays and pump) follow the driver: they close when the
  // library is forgotten and reopen after every successful initialisation.
  void set_pump_links(std::function<void()> close, std::function<void()> reopen) {
    close_pump_links_ = std::move(close);
    open_pump_links_ = std::move(reopen);
  }

  // False when the library does not load (shown as its name and " not found")
  // or has no init function, or when the init function reports failure.
  bool Initialize(const DriverRequest& request, Host& host);
  // close_device and unload, so that the next Initialize loads afresh.
  void Forget();

  bool loaded() const { return library_ != nullptr; }
  bool ready() const { return ready_; }

  // read_data: false on hardware failure.
  bool ReadData(CorvReadingCallback callback);
  void ClearRelays();
  void SwitchRelay(int relay, bool on);
  void SendTemp(int32_t value, int channel);
  bool RemoteStart(int group);
  void SetRunStatus(int status, int channel);

 private:
  struct Exports {
    CorvInitDevice6Fn init_device6 = nullptr;
    CorvInitDeviceFn init_device = nullptr;
    CorvCloseDeviceFn close_device = nullptr;
    CorvReadDataFn read_data = nullptr;
    CorvClearRelaysFn clear_relays = nullptr;
    CorvSwitchRelayFn switch_relay = nullptr;
    CorvSendTempFn send_temp = nullptr;
    CorvGetDeviceRemoteStartFn get_device_remote_start = nullptr;
    CorvSetRunStatusFn set_run_status = nullptr;
  };

  bool Load(const DriverRequest& request, Host& host);
  bool CallInit(const DriverRequest& request) const;

  LibraryLoader& loader_;
  std::unique_ptr<LoadedLibrary> library_;
  Exports exports_;
  bool ready_ = false;
  bool initialised_once_ = false;
  int32_t port_ = 0;  // port of the last successful initialisation
  std::function<void()> close_pump_links_;
  std::function<void()> open_pump_links_;
};

}  // namespace corv
