#pragma once
// A printer's drawing surface: the canvas operations plus documents and
// pages, pen widths and styles, pictures and the device facts the report
// layout reads. Coordinates are device units of the printable area.

#include <string>
#include <string_view>

#include "view/Canvas.h"

namespace corv::view {

struct DeviceCaps {
  int width = 0, height = 0;        // printable area, device units
  int width_mm = 0, height_mm = 0;  // its size; 0 when the device cannot say
  int dpi_x = 0, dpi_y = 0;
  int colors = 2;       // more than two: the method's colours are printed
  bool bitmaps = true;  // can print pictures (the logo)
};

enum class PenStyle { Solid, Dash };

class PrintDevice : public Canvas {
 public:
  virtual DeviceCaps Caps() const = 0;
  // The printer's name, or the file a PDF goes to: what the abort window shows.
  virtual std::string Name() const = 0;
  virtual bool StartDocument(std::string_view title) = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDocument() = 0;
  // Abandons the document: nothing more is sent, no file is left half written.
  virtual void AbortDocument() = 0;
  // Width in device units (0 = thinnest) and style of the pen; SetPen's colour
  // keeps them.
  virtual void SetPenStyle(int width, PenStyle style) = 0;
  // Moves the drawing origin: later coordinates are relative to (x, y).
  virtual void SetOrigin(int x, int y) = 0;
  virtual void DrawBitmap(const Rect& dest, const Bitmap& bitmap) = 0;
};

}  // namespace corv::view
