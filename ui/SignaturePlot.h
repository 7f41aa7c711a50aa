#pragma once
// One signature drawn in a frame of the signature dialog: its peaks as
// sticks over mapped standardized time (−2 to +2) and relative area (−0.2
// to 1.2), the peak of the selected search step marked, peaks paired in that
// step circled, and on the stored side the target's tolerance region.
// Drawn through the Canvas only.

#include <vector>

#include "tools/SignatureMatch.h"
#include "view/Canvas.h"

namespace corv::ui {

struct SignaturePlotColors {
  view::Color background;  // the frame's own background
  view::Color base_line;   // the zero line
  view::Color peak;        // the sticks
};

struct SignaturePlotInput {
  const Signature* signature = nullptr;
  const Signature* current = nullptr;  // for the stored side's labels
  const MatchStep* step = nullptr;     // the selected item
  std::vector<SignaturePair> pairs;    // the item's copy of the pair table
  bool stored_side = false;
};

inline constexpr view::Color kToleranceColor{255, 255, 192};
inline constexpr view::Color kPairedMark{0, 128, 0};
inline constexpr view::Color kUnpairedMark{128, 0, 0};

// Draws into `frame` (the frame's rectangle); the plot starts one text line
// below its top, under the frame's caption.
void PlotSignature(view::Canvas& canvas, const view::Rect& frame, int line_height,
                   const SignaturePlotInput& input, const SignaturePlotColors& colors);

}  // namespace corv::ui
