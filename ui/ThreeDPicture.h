#pragma once
// The 3D display's printed page: the off-screen picture stretched by the
// largest whole multiple of the view's size that fits the page.

#include <QImage>

#include "postrun/Report.h"
#include "view/PrintDevice.h"

namespace corv::ui {

// The largest whole s with s x the view inside the page; 0 when even the
// view's own size does not fit.
int PageScale(int page_width, int page_height, int view_width, int view_height);

view::Bitmap ImageToBitmap(const QImage& image);

// One page of the document "Corvantile 3D" holding `picture`. A null
// picture (no off-screen drawing could be had) abandons the document. A
// view larger than the page is shrunk to fit rather than printed cut off.
PrintOutcome PrintThreeDPicture(view::PrintDevice& device, const QImage& picture, int view_width,
                                int view_height);

}  // namespace corv::ui
