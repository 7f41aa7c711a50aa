/*
 * Turns the channel table and settings into a driver request, and puts the channels into their
 * starting state after a re-initialisation. The request decides which channels the hardware reads,
 * while the acquiring flags decide which ones the engine treats as live; the two differ for
 * chained channels.
 */
#include "acquisition/DriverInitialization.h"

#include <filesystem>
#include <system_error>

#include "acquisition/DriverSelection.h"
#include "core/Paths.h"
#include "core/TimeBase.h"
#include "method/EventTable.h"
#include "method/SettingsFile.h"

namespace corv {

namespace {

// The folder of `file`, made absolute from the working directory.
std::string AbsoluteFolderOf(const std::string& file) {
  if (file.empty()) return {};
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::absolute(std::filesystem::path(ToNativePath(file)), error).parent_path();
  // A path that cannot be made absolute gives an empty folder, and the driver is then told
  // nothing.
  return error ? std::string() : folder.lexically_normal().string();
}

}  // namespace

DriverRequest CurrentDriverRequest(const AcquisitionContext& ctx) {
  const DriverLibraryChoice library =
      ChooseDriverLibrary(ctx.settings.Read(settings::kDriverDllName),
                          HookAnswer(ctx.hooks.board_model, 0), ctx.program_dir);
  DriverRequest request;
  request.library_name = library.name;
  request.library_path = library.path;
  const Channel& first = ctx.channels[0];
  request.port = first.port_number;
  // Going through the index and back hands the driver a rate from RateOfIndex, not the raw
  // rate_hz.
  request.rate = RateOfIndex(RateIndex(first.rate_hz));
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    // If channel 2 acquires from channel 1, on[1] is 0 although channel 2 is active, since
    // StoreReading passes it channel 1's raw readings. Channel 1 has no predecessor, so its flag
    // is ignored.
    const bool chained = k > 0 && ch.acquire_from_previous;
    request.on[static_cast<size_t>(k)] = ch.active && !chained ? 1 : 0;
  }
  request.instance = ctx.module_handle;
  request.window = ctx.window_handle;
  request.installation_dir = AbsoluteFolderOf(ctx.settings.path());
  return request;
}

bool InitializeDriver(AcquisitionContext& ctx) {
  return ctx.driver.Initialize(CurrentDriverRequest(ctx), ctx.host);
}

void SetAcquiringFromActive(ChannelTable& channels) {
  for (Channel& ch : channels) ch.acquiring = ch.active ? 1 : 0;
}

void ClearAcquiring(ChannelTable& channels) {
  for (Channel& ch : channels) ch.acquiring = 0;
}

bool AnyChannelActive(const ChannelTable& channels) {
  for (int k = 0; k < kChannelCount; ++k)
    if (channels[k].active) return true;
  return false;
}

void ClearChannelRelays(AcquisitionContext& ctx, int channel) {
  // A set hook replaces the whole default, including the reset of the channel's flags.
  if (ctx.hooks.clear_relays) {
    ctx.hooks.clear_relays(channel);
    return;
  }
  ctx.driver.ClearRelays();
  ctx.channels[channel].relays.fill(0);
}

void ApplySettingsInitialization(AcquisitionContext& ctx) {
  SetAcquiringFromActive(ctx.channels);
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    // Offset, polarity and autorange state are reset before the time 0 events run, so that those
    // events have the last word.
    ch.zero_offset = 0;
    ch.inverted = 0;
    ch.autorange_state = 0;
    ClearChannelRelays(ctx, k);
    ctx.relays.RefreshRelayWindow();
    // The events due at time 0 run from the top of the table; a run in
    // progress keeps its own place in it.
    const EventEntry* run_cursor = ch.next_event;
    ch.next_event = ch.events.empty() ? nullptr : &ch.events.front();
    ExecuteDueEvents(ch, 0, ctx.relays, ctx.host);
    // An idle channel keeps the cursor as the time 0 pass left it.
    if (ch.running) ch.next_event = run_cursor;
  }
}

}  // namespace corv
