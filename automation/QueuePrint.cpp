/*
 * Prints a queue as a title, a line of column heads and one line per row, using the fonts of the
 * method's first report. The page must start before anything is drawn, and Finish gives the
 * outcome once drawing has begun.
 */
#include "automation/QueuePrint.h"

#include "automation/AutosamplerQueue.h"
#include "automation/QueueTexts.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "postrun/ReportPage.h"
#include "postrun/ReportSections.h"

namespace corv {

PrintOutcome PrintQueue(PrintContext& ctx, view::PrintDevice& device, const AutosamplerQueue& queue,
                        const std::string& queue_file) {
  queue_text::RegisterQueueTexts();
  ReportPage page(ctx, device);
  const ReportSettings& report = ctx.results.method.reports[0];
  page.Status(LookupString(queue_text::kPrinting));
  if (!page.Start("Corvantile")) return PrintOutcome::NotStarted;
  page.UsePen(page.pens().label);
  page.UseFont(report.header_font);
  page.NextLine();
  PrintLine(page, Message(queue_text::kPrintTitle, {std::string_view(FileNamePart(queue_file))}));
  page.NextLine();
  page.NextLine();
  page.UseFont(report.report_font);
  // Row numbers, then the control file and the data file in columns wide
  // enough for ordinary paths.
  const int control_at = 6 * page.char_width();
  // Positions scale with the character width: at a width of 10 the control file starts at 60 and
  // the data file at 60 + 440 = 500.
  const int data_at = control_at + 44 * page.char_width();
  const std::vector<std::string> heads = queue_text::Labels(queue_text::kPrintHeads);
  PrintLine(page, heads.at(0));
  PrintLine(page, heads.at(1), control_at);
  PrintLine(page, heads.at(2), data_at);
  page.NextLine();
  for (size_t r = 0; r < queue.entries.size(); ++r) {
    // Checked before each row, so a stop ends the list between rows and still goes through Finish.
    if (page.Stopped()) break;
    const QueueEntry& e = queue.entries[r];
    PrintLine(page, std::to_string(r + 1));
    PrintLine(page, e.control_file.empty() ? std::string("*") : e.control_file.str(), control_at);
    PrintLine(page, e.data_file.str(), data_at);
    page.NextLine();
  }
  return page.Finish();
}

}  // namespace corv
