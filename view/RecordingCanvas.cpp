/*
 * Turns drawing calls into lines of text in ops, in call order, with the pen colour, font rotation
 * and xor mode taken from state set earlier. SetPen and MoveTo record nothing themselves; their
 * effect shows in the next line or shape written.
 */
#include "view/RecordingCanvas.h"

#include <cstdio>

namespace corv::view {

std::string Hex(Color c) {
  // Room for the hash sign, six digits and the closing zero.
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.red, c.green, c.blue);
  return s;
}

namespace {
std::string R(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}
}  // namespace

void RecordingCanvas::Add(std::string op) {
  if (recording) ops.push_back(std::move(op));
}

std::vector<std::string> RecordingCanvas::With(const std::string& prefix) const {
  std::vector<std::string> out;
  // A plain match from the first character: "text" also finds the "textrect" lines, "text " with
  // its space does not.
  for (const std::string& op : ops)
    if (op.compare(0, prefix.size(), prefix) == 0) out.push_back(op);
  return out;
}

void RecordingCanvas::FillRect(const Rect& r, Color brush) {
  Add("fill " + R(r) + " " + Hex(brush));
}

void RecordingCanvas::Rectangle(const Rect& r, Color brush) {
  Add("rect " + R(r) + " " + Hex(pen_) + " " + Hex(brush));
}

void RecordingCanvas::LineTo(int x, int y) {
  // Tested here as well as in Add, so that nothing is formatted when recording is off. The
  // position below still moves, or the next line would start in the wrong place.
  if (recording)
    Add(std::string(xor_ ? "xorline " : "line ") + std::to_string(x_) + "," + std::to_string(y_) +
        " " + std::to_string(x) + "," + std::to_string(y) + " " + Hex(pen_));
  x_ = x;
  y_ = y;
}

void RecordingCanvas::Ellipse(const Rect& r) {
  Add("ellipse " + R(r) + " " + Hex(pen_));
}

void RecordingCanvas::Text(int x, int y, std::string_view text) {
  Add(std::string(font_.rotated ? "vtext " : "text ") + std::to_string(x) + "," +
      std::to_string(y) + " " + std::string(text));
}

void RecordingCanvas::TextInRect(const Rect& r, std::string_view text, TextAlign align) {
  const char* a = align == TextAlign::Left ? "L" : align == TextAlign::Right ? "R" : "C";
  Add("textrect " + R(r) + " " + a + " " + std::string(text));
}

TextSize RecordingCanvas::TextExtent(std::string_view text) {
  return {static_cast<int>(text.size()) * cw_, lh_};
}

void RecordingCanvas::SetClip(const Rect& r) {
  Add("clip " + R(r));
}

void RecordingCanvas::ClearClip() {
  Add("noclip");
}

}  // namespace corv::view
