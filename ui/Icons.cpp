#include "ui/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/Commands.h"

namespace corv::ui {

namespace {

constexpr int kSize = 24;
constexpr int kChannelsButton = 1200;  // the Channels dialog
constexpr int kResultsButton = 1300;   // the results window
constexpr int kPrintButton = 1105;
constexpr int kThreeDButton = 1310;       // the 3D display
constexpr int kAutosamplerButton = 1302;  // the autosampler queue window

// A new pixmap has undefined contents, so it is filled before anything is painted on it.
QPixmap Blank() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// `at` is the top left corner of a sheet 13 wide and 17 high; the two lines at the end draw the
// fold of the cut corner.
void Page(QPainter& p, QPointF at) {
  QPainterPath path;
  path.moveTo(at + QPointF(0, 0));
  path.lineTo(at + QPointF(9, 0));
  path.lineTo(at + QPointF(13, 4));
  path.lineTo(at + QPointF(13, 17));
  path.lineTo(at + QPointF(0, 17));
  path.closeSubpath();
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.setBrush(Qt::white);
  p.drawPath(path);
  p.drawLine(at + QPointF(9, 0), at + QPointF(9, 4));
  p.drawLine(at + QPointF(9, 4), at + QPointF(13, 4));
}

// Draws one peak on a flat baseline across `r`: level for the first 30 %, apex in the middle,
// level again from 70 %. With left 7 and width 9 the rise starts at 9.7, the apex is at 11.5 and
// the fall ends at 13.3.
void Trace(QPainter& p, QRectF r, QColor color) {
  QPainterPath path;
  path.moveTo(r.left(), r.bottom());
  const double w = r.width();
  path.lineTo(r.left() + w * 0.3, r.bottom());
  // Both control points share one x, one at the foot and one at the top, so the curve leaves the
  // baseline and reaches the apex level, without a corner.
  path.cubicTo(r.left() + w * 0.42, r.bottom(), r.left() + w * 0.42, r.top(), r.left() + w * 0.5,
               r.top());
  path.cubicTo(r.left() + w * 0.58, r.top(), r.left() + w * 0.58, r.bottom(), r.left() + w * 0.7,
               r.bottom());
  path.lineTo(r.right(), r.bottom());
  p.setPen(QPen(color, 1.6));
  // With a brush set, the open path would be filled as if it were closed.
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void Disk(QPainter& p, QPointF at, QColor body) {
  p.setPen(QPen(QColor(40, 40, 60), 1.2));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(at, QSizeF(14, 14)), 1.5, 1.5);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(at + QPointF(3, 0), QSizeF(8, 5)));
  p.setBrush(QColor(220, 220, 230));
  p.drawRect(QRectF(at + QPointF(2.5, 8), QSizeF(9, 6)));
}

// The manual integration tools, 24 x 23 like the bar they stand on: a
// small chromatogram in blue, what the tool does to it in red.
constexpr QColor kTraceBlue(0, 110, 200);
constexpr QColor kEditRed(200, 30, 30);

// Two peaks that run into each other, the valley at x = 12.
void FusedPair(QPainter& p) {
  QPainterPath path;
  path.moveTo(1, 20);
  path.lineTo(3, 20);
  path.cubicTo(6, 20, 6, 4, 8, 4);
  path.cubicTo(10, 4, 10, 13, 12, 13);
  path.cubicTo(14, 13, 14, 8, 16, 8);
  path.cubicTo(18, 8, 18, 20, 21, 20);
  path.lineTo(23, 20);
  p.setPen(QPen(kTraceBlue, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// A large peak with a small one riding on its leading (or trailing) edge.
void RiderPair(QPainter& p, bool lead) {
  QPainterPath path;
  path.moveTo(1, 20);
  if (lead) {
    path.cubicTo(4, 20, 5, 14, 7, 13);
    path.cubicTo(8, 11, 9, 15, 11, 13);
    path.cubicTo(13, 9, 14, 3, 16, 3);
    path.cubicTo(18, 3, 19, 20, 23, 20);
  } else {
    path.cubicTo(5, 20, 6, 3, 8, 3);
    path.cubicTo(10, 3, 11, 9, 13, 13);
    path.cubicTo(15, 15, 16, 11, 17, 13);
    path.cubicTo(19, 14, 20, 20, 23, 20);
  }
  p.setPen(QPen(kTraceBlue, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void Line(QPainter& p, QPointF a, QPointF b, QColor color = kEditRed, double width = 1.5,
          Qt::PenStyle style = Qt::SolidLine) {
  p.setPen(QPen(color, width, style, Qt::RoundCap));
  p.drawLine(a, b);
}

QIcon ManualToolPicture(int tool) {
  QPixmap pixmap(kSize, kSize - 1);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (tool) {
    case 0: {  // off: the ordinary pointer
      QPolygonF arrow;
      arrow << QPointF(7, 2) << QPointF(7, 18) << QPointF(11, 14) << QPointF(14, 21)
            << QPointF(16.5, 20) << QPointF(13.5, 13) << QPointF(19, 13);
      p.setPen(QPen(Qt::black, 1.2));
      p.setBrush(Qt::white);
      p.drawPolygon(arrow);
      break;
    }
    case 1:  // none: the point at the valley goes
      FusedPair(p);
      Line(p, {9, 10}, {15, 16});
      Line(p, {15, 10}, {9, 16});
      break;
    case 2:  // drop: a perpendicular from the valley
      FusedPair(p);
      Line(p, {12, 13}, {12, 20});
      Line(p, {1, 20.5}, {23, 20.5}, kEditRed, 1);
      break;
    case 3:  // based: the baseline rises to the valley
      FusedPair(p);
      Line(p, {2, 20.5}, {12, 13});
      p.setBrush(kEditRed);
      p.drawEllipse(QPointF(12, 13), 1.8, 1.8);
      break;
    case 4:  // lead skim
      RiderPair(p, true);
      Line(p, {4, 18}, {12, 13.2});
      break;
    case 5:  // trail skim
      RiderPair(p, false);
      Line(p, {12, 13.2}, {21, 19});
      break;
    case 6:  // lead horizontal: level from the valley back to the left
      FusedPair(p);
      Line(p, {1, 13}, {12, 13});
      Line(p, {12, 13}, {12, 20}, kEditRed, 1);
      break;
    case 7:  // trail horizontal: level from the valley on to the right
      FusedPair(p);
      Line(p, {12, 13}, {23, 13});
      Line(p, {12, 13}, {12, 20}, kEditRed, 1);
      break;
    case 8:  // inhibit: no integration from here
      Trace(p, QRectF(1, 5, 22, 15), kTraceBlue);
      p.setPen(QPen(kEditRed, 1.8));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(15, 8), 5.5, 5.5);
      Line(p, {11.2, 11.8}, {18.8, 4.2}, kEditRed, 1.8);
      break;
    case 9: {  // draw: a pencil laying a baseline
      FusedPair(p);
      Line(p, {1, 19}, {17, 15});
      QPolygonF pencil;
      pencil << QPointF(17, 15) << QPointF(19.5, 10) << QPointF(23, 2) << QPointF(23.5, 6)
             << QPointF(21, 12);
      p.setPen(QPen(QColor(90, 60, 20), 1));
      p.setBrush(QColor(240, 200, 90));
      p.drawPolygon(pencil);
      break;
    }
    case 10: {  // undo all: an arrow turning back
      QPainterPath back;
      back.moveTo(19, 18);
      back.cubicTo(22, 10, 16, 4, 9, 6);
      p.setPen(QPen(kEditRed, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawPath(back);
      QPolygonF head;
      head << QPointF(3, 7) << QPointF(10, 1.5) << QPointF(10.5, 11);
      p.setPen(Qt::NoPen);
      p.setBrush(kEditRed);
      p.drawPolygon(head);
      break;
    }
    case 11: {  // reverse: a peak below the axis turned up
      Line(p, {1, 11.5}, {23, 11.5}, QColor(90, 90, 90), 1);
      Trace(p, QRectF(2, 1.5, 20, 10), kTraceBlue);
      QPainterPath down;
      down.moveTo(2, 11.5);
      down.lineTo(8, 11.5);
      down.cubicTo(10.4, 11.5, 10.4, 21.5, 12, 21.5);
      down.cubicTo(13.6, 21.5, 13.6, 11.5, 16, 11.5);
      down.lineTo(22, 11.5);
      p.setPen(QPen(kEditRed, 1.2, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawPath(down);
      break;
    }
    case 12:  // zero: the trace brought down to the axis from here
      Line(p, {1, 20.5}, {23, 20.5}, QColor(90, 90, 90), 1);
      Line(p, {1, 9}, {9, 9}, kTraceBlue);
      Line(p, {9, 20}, {23, 20}, kTraceBlue);
      Line(p, {9, 9}, {9, 18.5}, kEditRed, 1.5, Qt::DotLine);
      p.setPen(Qt::NoPen);
      p.setBrush(kEditRed);
      p.drawPolygon(QPolygonF() << QPointF(6, 14.5) << QPointF(12, 14.5) << QPointF(9, 19));
      break;
    default:
      return {};
  }
  return QIcon(pixmap);
}

QIcon Draw(int command) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (command) {
    case cmd::kNew:
      Page(p, {5, 3});
      Trace(p, QRectF(7, 9, 9, 8), QColor(0, 110, 200));
      break;
    case cmd::kOpen: {
      p.setPen(QPen(QColor(120, 80, 10), 1.2));
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(QRectF(3, 7, 17, 12));
      p.setBrush(QColor(250, 220, 120));
      QPolygonF flap;
      flap << QPointF(3, 19) << QPointF(7, 11) << QPointF(23, 11) << QPointF(20, 19);
      p.drawPolygon(flap);
      Trace(p, QRectF(9, 3, 10, 6), QColor(0, 110, 200));
      break;
    }
    case cmd::kSave:
      Disk(p, {5, 5}, QColor(40, 90, 170));
      break;
    case cmd::kSaveAll:
      Disk(p, {2, 2}, QColor(90, 130, 200));
      Disk(p, {8, 8}, QColor(40, 90, 170));
      break;
    case kPrintButton: {
      // A printer with a sheet carrying a trace.
      p.setPen(QPen(QColor(60, 60, 60), 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 2, 10, 9));
      Trace(p, QRectF(8, 4, 8, 5), QColor(0, 110, 200));
      p.setBrush(QColor(150, 155, 165));
      p.drawRoundedRect(QRectF(2.5, 10, 19, 8), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 15, 12, 6));
      break;
    }
    case kChannelsButton:
      // Three stacked panels, each with its trace.
      for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 2.5 + i * 6.5, 18, 5.5));
        Trace(p, QRectF(4, 3.5 + i * 6.5, 16, 3.5), QColor(0, 110, 200));
      }
      break;
    case kResultsButton:
      // A table: heading row, lines of figures, and the totals line.
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2.5, 3.5, 19, 17));
      p.fillRect(QRectF(3, 4, 18, 3.5), QColor(200, 215, 235));
      p.setPen(QPen(QColor(90, 90, 90), 1));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(5, 10 + i * 2.5), QPointF(19, 10 + i * 2.5));
      p.setPen(QPen(QColor(20, 20, 20), 1.4));
      p.drawLine(QPointF(5, 18.5), QPointF(19, 18.5));
      break;
    case kAutosamplerButton:
      // A tray of vials, the next one marked.
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.setBrush(QColor(215, 215, 215));
      p.drawRect(QRectF(2.5, 15.5, 19, 5));
      for (int i = 0; i < 4; ++i) {
        p.setBrush(i == 0 ? QColor(0, 150, 60) : QColor(235, 242, 250));
        p.drawRect(QRectF(3.5 + i * 4.5, 4.5, 3, 11));
      }
      break;
    case kThreeDButton: {
      // Runs stacked one behind the other on a slanted floor.
      p.setPen(QPen(QColor(120, 120, 120), 1));
      p.setBrush(QColor(215, 215, 215));
      QPolygonF floor;
      floor << QPointF(2, 21) << QPointF(16, 21) << QPointF(22, 15) << QPointF(8, 15);
      p.drawPolygon(floor);
      const QColor colours[] = {{200, 40, 30}, {0, 150, 60}, {0, 90, 200}};
      for (int i = 0; i < 3; ++i) Trace(p, QRectF(7.5 - i * 2.5, 4 + i * 2.5, 13, 11), colours[i]);
      break;
    }
    case cmd::kUnzoom:
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.setBrush(QColor(230, 240, 250));
      p.drawEllipse(QRectF(3, 3, 13, 13));
      p.drawLine(QPointF(14, 14), QPointF(21, 21));
      p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
      break;
    default:
      if (command >= cmd::kDisplayChannel1 && command < cmd::kDisplayChannel1 + 6) {
        static const QColor colors[] = {{0, 90, 200},   {200, 40, 40}, {0, 140, 60},
                                        {150, 60, 170}, {200, 120, 0}, {0, 140, 150}};
        const int k = command - cmd::kDisplayChannel1;
        p.setPen(QPen(colors[k], 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2, 2, 20, 20), 3, 3);
        Trace(p, QRectF(4, 12, 16, 7), colors[k]);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colors[k]);
        p.drawText(QRectF(2, 1, 20, 12), Qt::AlignCenter, QString::number(k + 1));
      } else if (command >= cmd::kManualTool0 && command < cmd::kManualTool0 + 13) {
        return ManualToolPicture(command - cmd::kManualTool0);
      } else {
        return {};
      }
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon CommandIcon(int command) {
  return Draw(command);
}

// State shows in shape as well as colour: a green triangle for 2, a circle for the rest, amber for
// 1 and grey otherwise.
QIcon RunStatusIcon(int group, int state) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fill = state == 2   ? QColor(30, 170, 60)
                      : state == 1 ? QColor(235, 170, 30)
                                   : QColor(170, 170, 170);
  p.setPen(QPen(fill.darker(150), 1.2));
  p.setBrush(fill);
  if (state == 2) {
    QPolygonF play;
    play << QPointF(5, 3) << QPointF(21, 12) << QPointF(5, 21);
    p.drawPolygon(play);
  } else {
    p.drawEllipse(QRectF(3, 3, 18, 18));
  }
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(state == 0 ? QColor(90, 90, 90) : Qt::white);
  // The triangle's centre of mass is near x 10, so its digit is centred there; the circle's is
  // centred at 12.
  p.drawText(QRectF(state == 2 ? 1 : 3, 3, 18, 18), Qt::AlignCenter, QString::number(group + 1));
  return QIcon(pixmap);
}

QIcon ProgramIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 60, 110), 2));
  p.setBrush(QColor(235, 242, 250));
  p.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
  // Applies only to what follows: the frame above is in 64-pixel coordinates, the trace in the
  // 24-unit grid. The factor of about 2.67 also thickens the trace's pen from 1.6 to about 4.3.
  p.scale(64.0 / kSize, 64.0 / kSize);
  Trace(p, QRectF(4, 5, 16, 14), QColor(200, 50, 30));
  return QIcon(pixmap);
}

QIcon FtpQueueIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.setBrush(QColor(255, 190, 40));
  p.drawPolygon(QPolygon({{16, 2}, {28, 14}, {21, 14}, {21, 22}, {11, 22}, {11, 14}, {4, 14}}));
  p.setBrush(QColor(70, 110, 200));
  p.drawRect(3, 24, 26, 6);
  return QIcon(pixmap);
}

}  // namespace corv::ui
