/*
 * Prints the channel report: it settles which channels to print, then for every copy draws the
 * logo and runs each channel's header, chromatogram and results table in that order. All drawing
 * goes through one ReportPage, which carries the vertical position, the current column and the
 * stop state that the loops test after each section. In multi-channel mode the page width is split
 * evenly and each channel starts again at y 0 in its own column. The texts are registered before
 * the first lookup, and the peak records are rebuilt before the document starts.
 */
#include "postrun/Report.h"

#include <algorithm>

#include "core/Messages.h"
#include "method/SettingsFile.h"
#include "postrun/ReportSections.h"
#include "postrun/ReportTexts.h"

namespace corv {

namespace {

constexpr std::string_view kDocumentName = "Corvantile";

// [Display] Logo up to the first tab, blank, slash or backslash: a picture
// file named without a folder.
std::string LogoFileName(const SettingsFile& settings) {
  const std::string value = settings.ReadString("Display", "Logo", "", 531);
  // Without any of these characters the whole value is kept; a value that begins with one gives an
  // empty name, which PrintLogo takes as no logo.
  return value.substr(0, value.find_first_of("\t /\\"));
}

void PrintLogo(ReportPage& page) {
  PrintContext& ctx = page.ctx();
  if (!ctx.settings || !ctx.load_image || !page.caps().bitmaps) return;
  const std::string name = LogoFileName(*ctx.settings);
  if (name.empty()) return;
  // Named without a folder, the picture lies beside the settings file.
  const std::string& ini = ctx.settings->path();
  const size_t slash = ini.find_last_of('/');
  const std::string path = slash == std::string::npos ? name : ini.substr(0, slash + 1) + name;
  view::Bitmap logo;
  if (!ctx.load_image(path, logo) || logo.width <= 0 || logo.height <= 0) return;
  int width = logo.width;
  int height = logo.height;
  const view::DeviceCaps& caps = page.caps();
  if (ctx.settings->ReadInt("Display", "LogoScale", 1) != 0 && caps.width_mm > 0) {
    // 48 mm wide, keeping the picture's proportions.
    width = caps.width * 48 / caps.width_mm;
    // Multiplied in 64 bits, since picture height times device width can pass the int range. A
    // device 2400 wide and 200 mm across gives width 576, and a 400 x 100 picture then gets height
    // 144.
    height = static_cast<int>(static_cast<long long>(logo.height) * width / logo.width);
  }
  const int right = page.right() + 1;
  page.device().DrawBitmap({right - width, page.y, right, page.y + height}, logo);
}

struct PrintedChannels {
  std::vector<int> list;
  bool multi = false;
};

PrintedChannels ChannelsToPrint(const OverallSettings& o) {
  PrintedChannels p;
  p.multi = o.print_multi_channel != 0;
  if (!p.multi) {
    p.list.push_back(std::clamp(o.print_channel, 0, kChannelCount - 1));
    return p;
  }
  for (int k = 0; k < kChannelCount; ++k)
    if (o.print_multi_channels[static_cast<size_t>(k)]) p.list.push_back(k);
  return p;
}

// One channel's sections in the current column; false once stopped.
bool PrintChannel(ReportPage& page, int channel, bool multi) {
  const ReportSettings& report = ReportFor(page.ctx().results, channel);
  page.y = 0;
  if (report.print_header) {
    page.Status(LookupString(report_text::kHeader));
    PrintHeader(page, channel);
    if (page.Stopped()) return false;
  }
  if (report.print_chrom) {
    PrintChromatogram(page, channel);
    if (page.Stopped()) return false;
  }
  if (report.print_report) {
    page.Status(LookupString(report_text::kReport));
    // Side by side, the columns share a page, so the new-page setting counts only for a single
    // channel, and only after a chromatogram.
    if (report.print_chrom && report.report_new_page && !multi) page.NewPage();
    PrintResults(page, channel);
    if (page.Stopped()) return false;
  }
  return true;
}

}  // namespace

PrintOutcome PrintReport(PrintContext& ctx, view::PrintDevice& device) {
  report_text::RegisterReportTexts();
  const OverallSettings& o = ctx.results.method.overall;
  const PrintedChannels printed = ChannelsToPrint(o);
  if (ctx.rebuild_results) {
    if (o.print_channel == 0) ctx.rebuild_results(0);
    if (printed.multi)
      for (int k : printed.list)
        if (k > o.print_channel) ctx.rebuild_results(k);
  }
  ReportPage page(ctx, device);
  if (!page.Start(kDocumentName)) return PrintOutcome::NotStarted;
  // With no channel selected in multi-channel mode the list is empty, so front() is reached only
  // in single mode, where the list holds one channel.
  const ReportSettings& first =
      printed.multi ? ctx.results.method.reports[0] : ReportFor(ctx.results, printed.list.front());
  const int copies = std::max(1, first.copies);
  const int columns = static_cast<int>(printed.list.size());
  const int page_width = page.caps().width;
  for (int copy = 0; copy < copies && !page.Stopped(); ++copy) {
    if (copy > 0) page.NewPage();
    page.set_page_count(1);
    PrintLogo(page);
    if (page.Stopped()) break;
    for (int i = 0; i < columns; ++i) {
      if (printed.multi) {
        // Three channels on a page 2400 wide get columns of 800 at 0, 800 and 1600.
        const int width = page_width / std::max(1, columns);
        page.Column(i * width, width);
      }
      if (!PrintChannel(page, printed.list[static_cast<size_t>(i)], printed.multi)) break;
    }
    // Back to the full width, so that the next copy's logo lies at the right edge of the page and
    // not of the last column.
    page.Column(0, page_width);
  }
  page.Status(LookupString(report_text::kCompleted));
  return page.Finish();
}

}  // namespace corv
