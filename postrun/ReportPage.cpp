/*
 * Carries a print job from its first page to a single outcome, and gives callers a grid of
 * margins, character width and line height with a cursor `y`. Start comes first, because margins,
 * pens and font sizes are computed from the device data it reads. Printing then moves down through
 * NextLine, which opens new pages when needed. Failures and cancellation are kept in flags:
 * Stopped tells the printing loops to leave, and Finish, called last, uses them to end or abandon
 * the document.
 */
#include "postrun/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "method/SettingsFile.h"

namespace corv {

namespace {

constexpr view::Color kBlack{0, 0, 0};

view::Color ToColor(Rgb c) {
  return {c.red, c.green, c.blue};
}

// Centimetres to device units along one axis of `units` over `size_mm`.
int CmToDevice(double cm, int units, int size_mm) {
  // A device that reports no physical size gets a zero margin instead of a division by zero.
  if (size_mm <= 0) return 0;
  // 2.54 cm on 6600 units over 279 mm gives 600.86, which is cut to 600.
  return static_cast<int>(cm * 10.0 * units / size_mm);
}

int MarginOf(const SettingsFile* settings, std::string_view key, std::string_view cm_key, int units,
             int size_mm) {
  if (!settings) return 0;
  int margin = CmToDevice(settings->ReadReal("Print", cm_key, 0.0), units, size_mm);
  // The device-unit key, when present, wins.
  constexpr int kAbsent = INT32_MIN;
  // The sentinel tells a missing key from a stored 0, so a 0 in device units still overrides a
  // margin in centimetres.
  if (const int units = settings->ReadInt("Print", key, kAbsent); units != kAbsent) margin = units;
  return std::max(0, margin);
}

}  // namespace

PrintPens MakePrintPens(const OverallSettings& o, int device_colors) {
  PrintPens pens;
  if (device_colors > 2) {
    // The colours are assigned by position and must follow the member order of PrintPens.
    pens = {ToColor(o.label_color),      ToColor(o.zero_line_color), ToColor(o.base_line_color),
            ToColor(o.chrom_line_color), ToColor(o.peak_color),      ToColor(o.overlay_color)};
  } else {
    pens = {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack};
  }
  // The widths are set after the colours, because the brace assignment above replaces the whole
  // struct and puts them back to 0.
  pens.trace_width = std::max(0, o.chrom_thickness);
  pens.overlay_width = std::max(0, o.overlay_thickness);
  return pens;
}

view::Font DeviceFont(const LogicalFont& font, int dpi_y) {
  view::Font out;
  const std::string face = font.face_name.str();
  out.face = face.empty() ? "Arial" : face;
  const int dpi = dpi_y > 0 ? dpi_y : 96;
  // The font dialogs store heights in pixels of a 96-dpi screen; a printer has
  // far more dots per inch, and the text must keep its size in points.
  const auto on_device = [dpi](int64_t screen_pixels) {
    // The lower limit keeps a tiny font from rounding to height 0. At 600 dpi a height of -13
    // becomes 81, while a cell height of 16 is first reduced to 14 and becomes 87.
    return static_cast<int>(std::clamp<int64_t>(screen_pixels * dpi / 96, 1, 100'000));
  };
  const int64_t height = font.height;
  if (height < 0)
    out.pixel_height = on_device(-height);
  else if (height > 0)
    // A cell height holds the internal leading too: about a sixth of it.
    out.pixel_height = on_device(height - height / 6);
  else
    out.pixel_height = 10 * dpi / 72;
  out.weight = font.weight;
  out.italic = font.italic != 0;
  return out;
}

PageMargins ReadPageMargins(const SettingsFile* settings, const view::DeviceCaps& caps) {
  PageMargins m;
  m.top = MarginOf(settings, "TopMargin", "TopMarginCM", caps.height, caps.height_mm);
  m.bottom = MarginOf(settings, "BottomMargin", "BottomMarginCM", caps.height, caps.height_mm);
  m.left = MarginOf(settings, "LeftMargin", "LeftMarginCM", caps.width, caps.width_mm);
  m.right = MarginOf(settings, "RightMargin", "RightMarginCM", caps.width, caps.width_mm);
  return m;
}

// Only references are kept, so the context and the device must outlive the page.
ReportPage::ReportPage(PrintContext& ctx, view::PrintDevice& device) : ctx_(ctx), device_(device) {}

bool ReportPage::Start(std::string_view title) {
  caps_ = device_.Caps();
  width_ = caps_.width;
  margins_ = ReadPageMargins(ctx_.settings, caps_);
  pens_ = MakePrintPens(ctx_.results.method.overall, caps_.colors);
  if (!device_.StartDocument(title)) return false;
  // The document is already open at this point, so a refused page has to abort it. started_ stays
  // false, and a later Finish returns NotStarted.
  if (!device_.StartPage()) {
    device_.AbortDocument();
    return false;
  }
  started_ = true;
  page_count_ = 1;
  y = top();
  device_.SetTextColor(kBlack);
  UsePen(pens_.label);
  // Selecting a default font gives valid metrics before the caller chooses one.
  UseFont(LogicalFont{});
  return true;
}

void ReportPage::EndPageAndDocument() {
  if (ctx_.printer_busy) *ctx_.printer_busy = true;
  // If the page cannot be ended, EndDocument is skipped and the document is aborted below.
  const bool ended = device_.EndPage() && device_.EndDocument();
  if (ctx_.printer_busy) *ctx_.printer_busy = false;
  if (!ended) {
    failed_ = true;
    device_.AbortDocument();
  }
}

PrintOutcome ReportPage::Finish() {
  if (!started_) return PrintOutcome::NotStarted;
  // Cleared first, so a second call returns NotStarted and does not end the document again.
  started_ = false;
  device_.SetOrigin(0, 0);
  // Tested before the abort flag, because NewPage has already abandoned the document when it set
  // failed_.
  if (failed_) return PrintOutcome::Failed;
  if (aborted_) {
    device_.AbortDocument();
    return PrintOutcome::Aborted;
  }
  EndPageAndDocument();
  return failed_ ? PrintOutcome::Failed : PrintOutcome::Printed;
}

void ReportPage::NewPage() {
  // After a failure the cursor stays below the bottom, so later NextLine calls come back here and
  // do nothing until the caller's loop checks Stopped.
  if (failed_) return;
  if (ctx_.printer_busy) *ctx_.printer_busy = true;
  const bool ended = device_.EndPage();
  if (ctx_.printer_busy) *ctx_.printer_busy = false;
  if (!ended || !device_.StartPage()) {
    // The job stops here: the document is abandoned, not ended.
    failed_ = true;
    device_.AbortDocument();
    return;
  }
  ++page_count_;
  y = top();
  // Some devices reset their state with each page.
  device_.SetOrigin(origin_x_, 0);
}

void ReportPage::NextLine() {
  y += line_height_;
  // The whole next line must fit: with bottom 1000 and line height 50, a line at 950 stays on the
  // page and one at 1000 opens a new one.
  if (y + line_height_ > bottom()) NewPage();
}

void ReportPage::UseFont(const LogicalFont& font) {
  UseFont(DeviceFont(font, caps_.dpi_y));
}

void ReportPage::UseFont(const view::Font& font) {
  device_.SetFont(font);
  Measure();
}

void ReportPage::Measure() {
  // The average character width, as the platform's text metrics give it.
  static constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const view::TextSize size = device_.TextExtent(kAlphabet);
  // Adding 26, half of the 52 letters, rounds to the nearest unit: a width of 1066 gives 21.
  char_width_ = std::max(1, (size.width + 26) / 52);
  const view::TextMetrics m = device_.Metrics();
  line_height_ = std::max(1, m.height + m.external_leading);
}

void ReportPage::UsePen(view::Color color, int width, view::PenStyle style) {
  device_.SetPen(color);
  device_.SetPenStyle(width, style);
}

bool ReportPage::Stopped() {
  // Both flags stay set, so poll is not asked again once the job has stopped.
  if (failed_ || aborted_) return true;
  if (ctx_.poll && ctx_.poll()) aborted_ = true;
  return aborted_;
}

void ReportPage::Status(const std::string& text) {
  if (ctx_.status) ctx_.status(text);
}

void ReportPage::Column(int left, int width) {
  // The origin is remembered so that NewPage can restore it, and the new width moves right() to
  // the column's edge.
  origin_x_ = left;
  width_ = width;
  device_.SetOrigin(left, 0);
}

double ReportPage::PageHeightInches() const {
  // A height of 297 mm gives 296 / 25.4, about 11.65 inches. Without a usable physical size, the
  // height in units is divided by the resolution.
  if (caps_.height_mm > 1) return (caps_.height_mm - 1) / 25.4;
  const int dpi = caps_.dpi_y > 0 ? caps_.dpi_y : 96;
  return static_cast<double>(caps_.height) / dpi;
}

std::string FitText(view::Canvas& canvas, std::string_view text, int width) {
  if (canvas.TextExtent(text).width <= width) return std::string(text);
  size_t n = text.size();
  // Drops one character at a time from the end and measures again. If not even the first one fits,
  // the result is empty.
  while (n > 0) {
    --n;
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    if (canvas.TextExtent(text.substr(0, n)).width <= width) break;
  }
  return std::string(text.substr(0, n));
}

}  // namespace corv
