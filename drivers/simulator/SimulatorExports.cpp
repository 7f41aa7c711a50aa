// The nine driver exports of the simulator, and one more that lets a caller
// (a test) run it on a clock of its own.

#include <dlfcn.h>

#include <string>

#include "SimulatorDevice.h"
#include "acquisition/DriverAbi.h"

#define CORV_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

corv::sim::SimulatorDevice& Device() {
  static corv::sim::SimulatorDevice device;
  return device;
}

std::string LibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Device), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

}  // namespace

CORV_SIM_EXPORT int32_t init_device6(void* /*instance*/, void* /*window*/, int32_t port,
                                     int32_t rate, int32_t on1, int32_t on2, int32_t on3,
                                     int32_t on4, int32_t on5, int32_t on6) {
  const std::string settings = corv::sim::SimulatorSettingsPath(LibraryPath());
  return Device().Init(port, rate, {on1, on2, on3, on4, on5, on6}, settings) ? 1 : 0;
}

CORV_SIM_EXPORT int32_t init_device(void* instance, void* window, int32_t port, int32_t rate,
                                    int32_t on1, int32_t on2, int32_t on3, int32_t on4) {
  return init_device6(instance, window, port, rate, on1, on2, on3, on4, 0, 0);
}

CORV_SIM_EXPORT void close_device(void) {
  Device().Close();
}

CORV_SIM_EXPORT int32_t read_data(CorvReadingCallback callback) {
  if (callback == nullptr) return 0;
  return Device().ReadData(callback) ? 1 : 0;
}

CORV_SIM_EXPORT void clear_relays(void) {
  Device().ClearRelays();
}

CORV_SIM_EXPORT void switch_relay(int32_t relay, int32_t on) {
  Device().SwitchRelay(relay, on);
}

CORV_SIM_EXPORT void send_temp(int32_t value, int32_t channel) {
  Device().SendTemp(value, channel);
}

CORV_SIM_EXPORT int32_t get_device_remote_start(int32_t group) {
  return Device().RemoteStart(group) ? 1 : 0;
}

CORV_SIM_EXPORT void set_run_status(int32_t status, int32_t channel) {
  Device().SetRunStatus(status, channel);
}

// Runs the simulator on `now_ms(context)` milliseconds instead of the
// system's monotonic clock; null restores that clock.
CORV_SIM_EXPORT void corv_simulator_set_time_source(int64_t (*now_ms)(void*), void* context) {
  Device().set_time_source(now_ms, context);
}
