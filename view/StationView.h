#pragma once
// The view over a running Station: where its readouts come from, and the
// thumbnail that every saved chromatogram gets when the method asks for it.
// The desktop program and `corvantile-cli acquire` both install these.

#include <functional>
#include <memory>

#include "view/ChromatogramView.h"

namespace corv {
class Station;
}

namespace corv::view {

ViewSources StationViewSources(Station& station);

// Writes each saved chromatogram's thumbnail through the view `view` gives
// (none: no thumbnail).
void InstallThumbnailWriter(Station& station, std::function<ChromatogramView*()> view);

// A view of its own for a program without a window: thumbnails only.
std::unique_ptr<ChromatogramView> InstallHeadlessView(Station& station);

}  // namespace corv::view
