/*
 * Prints a rendered 3D picture on one page, from its top left corner and in the view's
 * proportions. The size on paper follows the view's dimensions, not the picture's, so a finer
 * bitmap adds detail without growing.
 */
#include "ui/ThreeDPicture.h"

#include <algorithm>

#include "ui/ThreeDTexts.h"

namespace corv::ui {

// Largest whole factor that fits both ways: a 4960 x 7016 page and a 600 x 400 view give min(8,
// 17) = 8. Zero means the page is smaller than the view.
int PageScale(int page_width, int page_height, int view_width, int view_height) {
  if (view_width <= 0 || view_height <= 0) return 0;
  return std::max(0, std::min(page_width / view_width, page_height / view_height));
}

view::Bitmap ImageToBitmap(const QImage& image) {
  view::Bitmap bitmap;
  if (image.isNull()) return bitmap;
  // Gives every pixel 32 bits, so a scan line can be read as QRgb; the mask below drops the top
  // byte.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  bitmap.width = rgb.width();
  bitmap.height = rgb.height();
  bitmap.pixels.resize(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < bitmap.width; ++x)
      bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) +
                    static_cast<size_t>(x)] = line[x] & 0xFFFFFFu;
  }
  return bitmap;
}

// Failures between StartDocument and EndDocument abort the document before returning.
PrintOutcome PrintThreeDPicture(view::PrintDevice& device, const QImage& picture, int view_width,
                                int view_height) {
  if (!device.StartDocument(threed_text::kDocumentName)) return PrintOutcome::NotStarted;
  if (picture.isNull() || view_width <= 0 || view_height <= 0) {
    device.AbortDocument();
    return PrintOutcome::Aborted;
  }
  if (!device.StartPage()) {
    device.AbortDocument();
    return PrintOutcome::Failed;
  }
  const view::DeviceCaps caps = device.Caps();
  int width = view_width, height = view_height;
  if (const int s = PageScale(caps.width, caps.height, view_width, view_height); s > 0) {
    width *= s;
    height *= s;
  } else {
    // Shrinks to fit: a 1000 x 500 view on an 800 x 600 page takes 0.8 and prints 800 x 400.
    const double f = std::min(static_cast<double>(caps.width) / view_width,
                              static_cast<double>(caps.height) / view_height);
    width = static_cast<int>(view_width * f);
    height = static_cast<int>(view_height * f);
  }
  device.DrawBitmap({0, 0, width, height}, ImageToBitmap(picture));
  if (!device.EndPage()) {
    device.AbortDocument();
    return PrintOutcome::Failed;
  }
  return device.EndDocument() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

}  // namespace corv::ui
