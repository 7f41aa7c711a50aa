/*
 * Provides a driver library for tests without a shared object: the loader returns a symbol table
 * that points at plain functions, and these log their calls as text and answer from one shared
 * state. A test sets the results and readings it wants in that state, lets the driver code load
 * the library and call through it, and then compares the log. Nothing here resets the state, so
 * whatever one test leaves there is seen by the next one in the same process.
 */
#pragma once
// A driver library made of plain functions, handed to AcquisitionDriver
// through a loader that needs no file.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/DriverAbi.h"
#include "acquisition/DriverLibrary.h"

namespace corv::test {

// What the fake driver's functions were called with, and what they answer.
struct FakeDriverState {
  // Entries are the export's name followed by its numbers, such as "switch_relay 2 1". The
  // library's destruction adds "unload", so its order against "close_device" can be checked.
  std::vector<std::string> calls;
  // Replaced at each init: six values after init_device6, four after init_device, so the size
  // tells which export was used.
  std::vector<int32_t> init_flags;
  int32_t init_result = 1;
  int32_t read_result = 1;
  std::vector<std::pair<int32_t, int32_t>> readings;  // delivered at the next read
  int32_t remote_start_result = 0;
  // Stays set after the read has returned, so a test can still call it later.
  CorvReadingCallback last_callback = nullptr;
};

// The exports are plain functions without a context argument, so they need a global place for
// their data. As a static inside an inline function it is one object for all source files that
// include this header.
inline FakeDriverState& FakeState() {
  static FakeDriverState state;
  return state;
}

class FakeLibrary : public LoadedLibrary {
 public:
  explicit FakeLibrary(std::map<std::string, void*> symbols) : symbols_(std::move(symbols)) {}
  ~FakeLibrary() override { FakeState().calls.push_back("unload"); }
  void* Symbol(const char* name) override {
    const auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, void*> symbols_;
};

// Loads "fake.so" with every export but the ones named in `missing`; any
// other path fails with a reason.
class FakeLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& path, std::string& error) override;
  std::vector<std::string> missing;
  std::vector<std::string> loaded_paths;
};

namespace fake_driver {

inline void Call(const std::string& text) {
  FakeState().calls.push_back(text);
}
// Puts a space before each number, so the result can be appended directly to a name: {2, 1} gives
// " 2 1".
inline std::string Args(std::initializer_list<int32_t> values) {
  std::string s;
  for (int32_t v : values) {
    s += ' ';
    s += std::to_string(v);
  }
  return s;
}

// The two pointer arguments are ignored and do not appear in the log.
inline int32_t InitDevice6(void*, void*, int32_t port, int32_t rate, int32_t o1, int32_t o2,
                           int32_t o3, int32_t o4, int32_t o5, int32_t o6) {
  Call("init_device6" + Args({port, rate}));
  FakeState().init_flags = {o1, o2, o3, o4, o5, o6};
  return FakeState().init_result;
}
inline int32_t InitDevice(void*, void*, int32_t port, int32_t rate, int32_t o1, int32_t o2,
                          int32_t o3, int32_t o4) {
  Call("init_device" + Args({port, rate}));
  FakeState().init_flags = {o1, o2, o3, o4};
  return FakeState().init_result;
}
inline void CloseDevice() {
  Call("close_device");
}
inline int32_t ReadData(CorvReadingCallback callback) {
  Call("read_data");
  FakeState().last_callback = callback;
  // The list is emptied before the callbacks run, so readings queued from inside a callback wait
  // for the next read and do not disturb this loop. The explicit clear is needed because a
  // moved-from vector has no guaranteed content.
  auto readings = std::move(FakeState().readings);
  FakeState().readings.clear();
  for (const auto& [channel, value] : readings) callback(channel, value);
  return FakeState().read_result;
}
inline void ClearRelays() {
  Call("clear_relays");
}
inline void SwitchRelay(int32_t relay, int32_t on) {
  Call("switch_relay" + Args({relay, on}));
}
inline void SendTemp(int32_t value, int32_t channel) {
  Call("send_temp" + Args({value, channel}));
}
inline int32_t GetDeviceRemoteStart(int32_t group) {
  Call("get_device_remote_start" + Args({group}));
  return FakeState().remote_start_result;
}
inline void SetRunStatus(int32_t status, int32_t channel) {
  Call("set_run_status" + Args({status, channel}));
}

}  // namespace fake_driver

inline std::unique_ptr<LoadedLibrary> FakeLoader::Load(const std::string& path,
                                                       std::string& error) {
  // Recorded before the path is checked, so refused paths are listed as well.
  loaded_paths.push_back(path);
  if (path != "fake.so" && path.find("/fake.so") == std::string::npos) {
    error = path + ": cannot open shared object file";
    return nullptr;
  }
  std::map<std::string, void*> symbols = {
      {"init_device6", reinterpret_cast<void*>(&fake_driver::InitDevice6)},
      {"init_device", reinterpret_cast<void*>(&fake_driver::InitDevice)},
      {"close_device", reinterpret_cast<void*>(&fake_driver::CloseDevice)},
      {"read_data", reinterpret_cast<void*>(&fake_driver::ReadData)},
      {"clear_relays", reinterpret_cast<void*>(&fake_driver::ClearRelays)},
      {"switch_relay", reinterpret_cast<void*>(&fake_driver::SwitchRelay)},
      {"send_temp", reinterpret_cast<void*>(&fake_driver::SendTemp)},
      {"get_device_remote_start", reinterpret_cast<void*>(&fake_driver::GetDeviceRemoteStart)},
      {"set_run_status", reinterpret_cast<void*>(&fake_driver::SetRunStatus)},
  };
  // Erasing happens at each load, so a change to the list affects the next library, not one
  // already handed out.
  for (const std::string& name : missing) symbols.erase(name);
  return std::make_unique<FakeLibrary>(std::move(symbols));
}

}  // namespace corv::test
