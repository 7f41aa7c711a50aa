/*
 * Adds each backward jump to the offset: after a first reading of 500, one of 200 adds 300, so
 * Read gives 500 again.
 */
#include "acquisition/RunClock.h"

#include "core/Messages.h"

namespace corv {

void RunClock::NoteBackwardsStep(int64_t raw) {
  offset_ += last_raw_ - raw;
  ++backward_steps_;
  last_diagnostic_ = FormatText(
      "Last real clock reading was %ld, but now reads %ld, so adding offset of %ld to ensure "
      "continuity",
      {last_raw_, raw, offset_});
}

}  // namespace corv
