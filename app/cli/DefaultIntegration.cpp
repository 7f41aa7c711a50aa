#include "app/cli/DefaultIntegration.h"

#include <memory>

namespace corv::cli {

void UseDefaultIntegration(Channel& channel) {
  // A channel record is large: the defaults are read from one on the heap.
  const auto fresh = std::make_unique<Channel>();
  channel.relative_start = fresh->relative_start;
  channel.unretained = fresh->unretained;
  channel.peak_sensitivity = fresh->peak_sensitivity;
  channel.base_sensitivity = fresh->base_sensitivity;
  channel.area_reject = fresh->area_reject;
  channel.tangents = fresh->tangents;
  channel.integrate = 1;
}

}  // namespace corv::cli
