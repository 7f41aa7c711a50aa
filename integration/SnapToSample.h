#pragma once
// Which sample a click in the chromatogram view means.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/Channel.h"

namespace corv {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// What the view knows about the samples it shows: the visible range, where
// a sample is drawn, and the height of a line of its default font (text
// height plus external leading), which sets how close a click must be.
struct SampleScreen {
  int32_t first_visible = 0;
  int32_t last_visible = 0;
  int line_height = 0;
  std::function<ScreenPoint(int32_t index)> position;
};

// The visible sample nearest to `click` (the first on equal distances),
// looked for from `first_visible` + 1 to `last_visible` − 2 and below
// `sample_count` − 1, whose squared distance in pixels is below
// `line_height`² / 4 (integer division). With `valleys_only`, only local
// minima count: the signal fell into the sample (or stayed level after
// falling) and the next sample is higher. Nothing when no sample is near.
std::optional<int32_t> SnapToSample(const Channel& channel, const SampleScreen& screen,
                                    ScreenPoint click, bool valleys_only);

// True when sample `i` is a valley as SnapToSample means it.
bool IsValleySample(const Channel& channel, int32_t i);

}  // namespace corv
