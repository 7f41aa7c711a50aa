#include "postrun/Report.h"

namespace corv {

// Placeholders until the layout lands.
PrintOutcome PrintReport(PrintContext&, view::PrintDevice&) { return PrintOutcome::NotStarted; }
PrintOutcome PrintEventTable(PrintContext&, view::PrintDevice&, int) {
  return PrintOutcome::NotStarted;
}
PrintOutcome PrintProgram(PrintContext&, view::PrintDevice&, int) {
  return PrintOutcome::NotStarted;
}
PrintOutcome PrintComponentTable(PrintContext&, view::PrintDevice&, int) {
  return PrintOutcome::NotStarted;
}
PrintOutcome PrintAlarmMessage(PrintContext&, view::PrintDevice&, const std::string&) {
  return PrintOutcome::NotStarted;
}

}  // namespace corv
