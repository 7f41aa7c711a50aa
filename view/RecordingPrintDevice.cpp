/*
 * Adds the drawing origin to the coordinates and hands canvas operations to an inner
 * RecordingCanvas, whose lines Sync then moves into this object's ops. Document, page, pen style
 * and bitmap lines are added directly; the order stays right because each canvas operation that
 * records is followed by its own Sync.
 */
#include "view/RecordingPrintDevice.h"

namespace corv::view {

RecordingPrintDevice::RecordingPrintDevice(DeviceCaps caps, int char_width, int line_height)
    : caps_(caps), canvas_(char_width, line_height) {}

void RecordingPrintDevice::Add(std::string op) {
  if (recording) ops.push_back(std::move(op));
}

// The canvas's own records join this list in order.
void RecordingPrintDevice::Sync() {
  // The inner canvas records whatever this flag says, so its list is emptied in either case; lines
  // left there would turn up later.
  if (recording)
    for (std::string& op : canvas_.ops) ops.push_back(std::move(op));
  canvas_.ops.clear();
}

std::vector<std::string> RecordingPrintDevice::With(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& op : ops)
    if (op.compare(0, prefix.size(), prefix) == 0) out.push_back(op);
  return out;
}

bool RecordingPrintDevice::StartDocument(std::string_view title) {
  if (refuse_document) return false;
  Add("startdoc " + std::string(title));
  return true;
}

bool RecordingPrintDevice::StartPage() {
  // Counted before the test, so a failed call counts too: with fail_start_page = 2 the second call
  // returns false and writes nothing, and the third succeeds. Zero never matches, as the count is
  // already 1 at the first test.
  ++pages_;
  if (fail_start_page == pages_) return false;
  Add("startpage");
  return true;
}

bool RecordingPrintDevice::EndPage() {
  ++ended_;
  if (fail_end_page == ended_) return false;
  Add("endpage");
  return true;
}

bool RecordingPrintDevice::EndDocument() {
  Add("enddoc");
  return true;
}

void RecordingPrintDevice::AbortDocument() {
  Add("abortdoc");
}

void RecordingPrintDevice::SetPenStyle(int width, PenStyle style) {
  Add("pen " + std::to_string(width) + (style == PenStyle::Dash ? " dash" : " solid"));
}

void RecordingPrintDevice::SetOrigin(int x, int y) {
  // Replaces the last origin, it does not add to it. A start point given to MoveTo earlier keeps
  // the origin of that time.
  ox_ = x;
  oy_ = y;
}

void RecordingPrintDevice::DrawBitmap(const Rect& r, const Bitmap&) {
  const Rect m = Moved(r);
  Add("bitmap " + std::to_string(m.left) + "," + std::to_string(m.top) + " " +
      std::to_string(m.right) + "," + std::to_string(m.bottom));
}

void RecordingPrintDevice::LineTo(int x, int y) {
  canvas_.LineTo(x + ox_, y + oy_);
  Sync();
}

void RecordingPrintDevice::Text(int x, int y, std::string_view text) {
  canvas_.Text(x + ox_, y + oy_, text);
  Sync();
}

void RecordingPrintDevice::TextInRect(const Rect& r, std::string_view text, TextAlign align) {
  canvas_.TextInRect(Moved(r), text, align);
  Sync();
}

void RecordingPrintDevice::SetClip(const Rect& r) {
  canvas_.SetClip(Moved(r));
  Sync();
}

void RecordingPrintDevice::ClearClip() {
  canvas_.ClearClip();
  Sync();
}

void RecordingPrintDevice::FillRect(const Rect& r, Color brush) {
  canvas_.FillRect(Moved(r), brush);
  Sync();
}

void RecordingPrintDevice::Rectangle(const Rect& r, Color brush) {
  canvas_.Rectangle(Moved(r), brush);
  Sync();
}

void RecordingPrintDevice::Ellipse(const Rect& r) {
  canvas_.Ellipse(Moved(r));
  Sync();
}

}  // namespace corv::view
