#pragma once
// The operations another program may ask for, shared by the FIFO protocol
// and the D-Bus control object: load a method, count and read the samples
// acquired since the last read, read and set a channel's running state, and
// the alive counter. Channels are numbered 1 to 4 here; any other number
// answers 0 and changes nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "acquisition/AcquisitionContext.h"

namespace corv {

class RemoteControl {
 public:
  // `load` loads a control file by request and restarts the driver; true
  // when both worked.
  RemoteControl(AcquisitionContext& ctx, std::function<bool(const std::string&)> load)
      : ctx_(ctx), load_(std::move(load)) {}

  // Refused (false, with a trace line) while any group runs or a dialog
  // edits the channels' records.
  bool LoadControlFile(const std::string& path);
  // True while a dialog holds the channels' records (the desktop's modal
  // dialogs): a load would replace the components and peaks it edits.
  std::function<bool()> records_in_use;
  // Samples stored after the channel's read position.
  int IsDataAvailable(int channel) const;
  // The sample at the read position, which then moves on; 0 when none is left.
  Sample ReadData(int channel);
  int Running(int channel) const;
  // A channel of group 0 starts or stops group 0 (no start while the
  // autosampler queue runs); any other group starts or stops group 1.
  void SetRunning(int channel, bool on);
  // 0 at the first call, then one more each time (modulo 256).
  uint8_t Alive() { return alive_++; }

  // The channel index for a remote channel number, or -1.
  static int ChannelIndex(int channel) { return channel >= 1 && channel <= 4 ? channel - 1 : -1; }

 private:
  AcquisitionContext& ctx_;
  std::function<bool(const std::string&)> load_;
  uint8_t alive_ = 0;
};

}  // namespace corv
