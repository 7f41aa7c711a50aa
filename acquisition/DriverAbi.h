#pragma once
// The nine functions an acquisition driver library exports, by name, with the
// C calling convention. This header is shared by the loader and by the
// drivers we build, so both sides agree on every signature.
//
// All integers are 32-bit. Functions listed without a result return nothing;
// a caller ignores whatever a driver may leave in the result register. The
// two handles of the init functions are opaque to the driver: the program
// passes its module and main window (null when it runs without a screen).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called by the driver from within read_data, once per new reading: channel
// 0..5 and the value in microvolts. The program returns 1.
typedef int32_t (*CorvReadingCallback)(int32_t channel, int32_t microvolts);

// Non-zero on success. `port` and `rate` are channel 1's port number and
// sample rate in Hz; `on1`..`on6` say which channels the driver should read
// (0 for a channel that takes the readings of the channel before it).
typedef int32_t (*CorvInitDevice6Fn)(void* instance, void* window, int32_t port, int32_t rate,
                                     int32_t on1, int32_t on2, int32_t on3, int32_t on4,
                                     int32_t on5, int32_t on6);
// The older form for four channels, used when init_device6 is missing.
typedef int32_t (*CorvInitDeviceFn)(void* instance, void* window, int32_t port, int32_t rate,
                                    int32_t on1, int32_t on2, int32_t on3, int32_t on4);
typedef void (*CorvCloseDeviceFn)(void);
// 0 on hardware failure.
typedef int32_t (*CorvReadDataFn)(CorvReadingCallback callback);
typedef void (*CorvClearRelaysFn)(void);
// `relay` 0..7 for A..H; `on` 1 or 0.
typedef void (*CorvSwitchRelayFn)(int32_t relay, int32_t on);
// Setpoint or output value for channel 0..5.
typedef void (*CorvSendTempFn)(int32_t value, int32_t channel);
// Non-zero when the remote-start input of group 0..3 fired since the last
// call; asking consumes it.
typedef int32_t (*CorvGetDeviceRemoteStartFn)(int32_t group);
// `status` 1 when a run of channel 0..5 starts, 0 when it stops.
typedef void (*CorvSetRunStatusFn)(int32_t status, int32_t channel);

#ifdef __cplusplus
}  // extern "C"

namespace corv::driver_abi {
inline constexpr const char* kInitDevice6 = "init_device6";
inline constexpr const char* kInitDevice = "init_device";
inline constexpr const char* kCloseDevice = "close_device";
inline constexpr const char* kReadData = "read_data";
inline constexpr const char* kClearRelays = "clear_relays";
inline constexpr const char* kSwitchRelay = "switch_relay";
inline constexpr const char* kSendTemp = "send_temp";
inline constexpr const char* kGetDeviceRemoteStart = "get_device_remote_start";
inline constexpr const char* kSetRunStatus = "set_run_status";
// Set by the program before every init call: the installation's folder (the
// settings file's, absolute), where a driver may keep settings of its own.
inline constexpr const char* kInstallationDirVariable = "CORV_INSTALLATION_DIR";
}  // namespace corv::driver_abi
#endif
