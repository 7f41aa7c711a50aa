#pragma once
// The page model every printout shares: margins from the settings file,
// the current font's metrics, a cursor line that starts new pages, the
// printing pens, the drawing origin of a multi-channel column, the abort
// test and the printer-busy flag.

#include <string>
#include <string_view>

#include "method/ControlValues.h"
#include "postrun/Report.h"

namespace corv {

struct PrintPens {
  view::Color label, zero_line, baseline, trace, peak, overlay;
  int trace_width = 0;
  int overlay_width = 0;
};

// The pens in the method's colours on a device with more than two colours,
// all black otherwise.
PrintPens MakePrintPens(const OverallSettings& overall, int device_colors);

// The font a method font gives on a device of `dpi_y` dots per inch: its
// height in device units (a negative height is the character height, a
// positive one the cell height), 10-point Arial when every member is zero.
view::Font DeviceFont(const LogicalFont& font, int dpi_y);

struct PageMargins {
  int top = 0, bottom = 0, left = 0, right = 0;
};

// [Print] TopMarginCM.. in centimetres, overridden by TopMargin.. in device
// units when those keys are present.
PageMargins ReadPageMargins(const SettingsFile* settings, const view::DeviceCaps& caps);

class ReportPage {
 public:
  ReportPage(PrintContext& ctx, view::PrintDevice& device);

  // Starts the document and its first page; false when the device refused.
  bool Start(std::string_view title);
  // Ends the page and the document, or abandons them after an abort or a
  // failed page; the printer-busy flag is set meanwhile.
  PrintOutcome Finish();

  // Advances one line; a line that would pass the bottom starts a new page.
  void NextLine();
  void NewPage();

  // The cursor's font: its metrics give the character width and line height.
  void UseFont(const LogicalFont& font);
  void UseFont(const view::Font& font);
  void UsePen(view::Color color, int width = 0, view::PenStyle style = view::PenStyle::Solid);

  // True once the user cancelled or a page failed: every loop stops.
  bool Stopped();
  void Status(const std::string& text);

  // Multi-channel columns: (left, width) of the page becomes the drawing
  // area; Column(0, page width) restores the whole page.
  void Column(int left, int width);

  // The usable area in drawing coordinates, edges inclusive.
  int left() const { return margins_.left; }
  int right() const { return width_ - margins_.right - 1; }
  int top() const { return margins_.top; }
  int bottom() const { return caps_.height - margins_.bottom - 1; }
  // The page height in inches, as the chart speed uses it.
  double PageHeightInches() const;

  int char_width() const { return char_width_; }
  int line_height() const { return line_height_; }
  int page_count() const { return page_count_; }
  void set_page_count(int n) { page_count_ = n; }

  const view::DeviceCaps& caps() const { return caps_; }
  const PrintPens& pens() const { return pens_; }
  view::PrintDevice& device() { return device_; }
  PrintContext& ctx() { return ctx_; }

  int y = 0;

 private:
  void Measure();
  void EndPageAndDocument();

  PrintContext& ctx_;
  view::PrintDevice& device_;
  view::DeviceCaps caps_;
  PageMargins margins_;
  PrintPens pens_;
  int width_ = 0;
  int origin_x_ = 0;
  int char_width_ = 1;
  int line_height_ = 1;
  int page_count_ = 1;
  bool aborted_ = false;
  bool failed_ = false;
  bool started_ = false;
};

// The text cut to what fits in `width` device units in the current font.
std::string FitText(view::Canvas& canvas, std::string_view text, int width);

}  // namespace corv
