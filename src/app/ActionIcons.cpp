/*
 * Paints the tool bar's action icons in code. Each drawing function paints in fixed coordinates
 * onto a transparent, antialiased square image, and MakeActionIcons runs them in the order of its
 * list. A shared palette, a vertical shading gradient and a round-capped pen keep the icons
 * looking alike. Outlines sit on .5 coordinates so that 1-unit lines fall on pixel centres.
 */
#include "app/ActionIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>
#include <vector>

namespace orbelin {

namespace {

// Shared colours, so that the set reads as one family.
const QColor kInk(52, 56, 64);
// Near-white fill for sheets, panels and labels.
const QColor kPaper(252, 252, 250);
// The main accent, used for histograms, the floppy, the info disc, arrows and table headers.
const QColor kBlue(44, 106, 200);
// Metal parts, such as the floppy shutter and the clipboard clip.
const QColor kSteel(196, 202, 212);
// Clipboard board brown.
const QColor kBoard(176, 120, 62);

// A light-to-dark fill over a shape's height gives the icons a little depth.
QLinearGradient Shaded(const QColor& colour, qreal top, qreal bottom) {
  // The gradient runs vertically in painter coordinates from top to bottom, so the caller passes
  // the shape's own top and bottom.
  QLinearGradient gradient(0, top, 0, bottom);
  gradient.setColorAt(0, colour.lighter(135));
  gradient.setColorAt(1, colour.darker(115));
  return gradient;
}

QPen Outline(const QColor& colour, qreal width = 1) {
  // Round caps and joins soften the corners of every outline.
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Builds the polygon from a brace list, so the shapes below can be written inline.
void Polygon(QPainter& p, std::initializer_list<QPointF> points) { p.drawPolygon(QPolygonF(QList<QPointF>(points))); }

// A lit ball: the colour slots' show actions.
void ColourDot(QPainter& p, const QColor& colour) {
  // The focal point up and to the left of the centre puts the highlight there, like light from the
  // upper left.
  QRadialGradient light(QPointF(16, 16), 12, QPointF(12.5, 11.5));
  light.setColorAt(0, colour.lighter(175));
  light.setColorAt(0.5, colour);
  light.setColorAt(1, colour.darker(150));
  p.setPen(Outline(colour.darker(230)));
  p.setBrush(light);
  // A 23-unit disc centred on (16, 16), the same centre as the gradient.
  p.drawEllipse(QRectF(4.5, 4.5, 23, 23));
}

// Four steps from black to white.
void GreyScale(QPainter& p) {
  const QRectF frame(3.5, 8.5, 25, 15);
  for (int step = 0; step < 4; ++step) {
    // Levels 0, 85, 170 and 255 run from black to white in four equal steps.
    const int level = step * 85;
    // Each step is a quarter of the 25-unit frame, 6.25 units wide.
    p.fillRect(QRectF(frame.left() + step * frame.width() / 4, frame.top(), frame.width() / 4, frame.height()),
               QColor(level, level, level));
  }
  p.setPen(Outline(kInk));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
}

// A panel listing channels, each with its colour.
void ChannelSelector(QPainter& p) {
  p.setPen(Outline(kInk));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2.5, 2.5);
  const QColor swatches[] = {QColor(40, 180, 60), QColor(220, 45, 45), QColor(50, 95, 235)};
  for (int row = 0; row < 3; ++row) {
    // Rows start at y = 7, 14.5 and 22.
    const qreal y = 7 + row * 7.5;
    p.setPen(Outline(swatches[row].darker(170)));
    p.setBrush(swatches[row]);
    p.drawRect(QRectF(7.5, y + 0.5, 5, 5));
    p.setPen(QPen(QColor(120, 126, 136), 2, Qt::SolidLine, Qt::RoundCap));
    // The middle row's line is shorter, so the lines do not read as one block.
    p.drawLine(QPointF(15.5, y + 3), QPointF(row == 1 ? 21.5 : 24.5, y + 3));
  }
}

void Histogram(QPainter& p) {
  const qreal heights[] = {3, 7, 13, 19, 16, 10, 6, 4, 2};
  p.setPen(Qt::NoPen);
  for (int bar = 0; bar < 9; ++bar) {
    // Bars are 2.5 units wide and stand on y = 26. The ninth ends at 6.5 + 8 × 2.5 + 2.5 = 29.
    const QRectF rect(6.5 + bar * 2.5, 26 - heights[bar], 2.5, heights[bar]);
    // Each bar is shaded from its own top, so short bars still show the full light-to-dark range.
    p.setBrush(Shaded(kBlue, rect.top(), 26));
    p.drawRect(rect);
  }
  p.setPen(Outline(kInk, 1.5));
  // The L of the axes is drawn last, over the bars.
  p.drawPolyline(QPolygonF({QPointF(4.5, 4), QPointF(4.5, 27.2), QPointF(29, 27.2)}));
}

// Detected objects: white blobs on black.
void Mask(QPainter& p) {
  p.setPen(Outline(QColor(20, 20, 20)));
  p.setBrush(QColor(12, 12, 12));
  p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(7, 9, 11, 9));
  p.drawEllipse(QRectF(20, 7, 4.5, 4.5));
  p.drawEllipse(QRectF(19.5, 17.5, 5.5, 5));
  p.drawEllipse(QRectF(9, 21, 4, 4));
}

void OpenFolder(QPainter& p) {
  const QColor folder(232, 176, 52);
  p.setPen(Outline(folder.darker(170)));
  p.setBrush(folder.darker(112));
  // The folder's back with its tab, drawn first so the sheet and the flap cover it.
  Polygon(p, {{3.5, 7.5}, {11.5, 7.5}, {13.5, 10}, {26.5, 10}, {26.5, 26.5}, {3.5, 26.5}});
  p.setPen(Outline(QColor(150, 150, 150)));
  p.setBrush(kPaper);
  p.drawRect(QRectF(7.5, 5.5, 15, 12));
  p.setPen(Outline(folder.darker(170)));
  p.setBrush(Shaded(folder.lighter(115), 14, 26));
  // The slanted front flap sits over the lower part of the sheet, which gives the open look.
  Polygon(p, {{8, 14.5}, {30.5, 14.5}, {26.5, 26.5}, {3.5, 26.5}});
}

void CloseImage(QPainter& p) {
  const QColor red(214, 48, 40);
  p.setPen(Outline(red.darker(170)));
  p.setBrush(Shaded(red, 4, 28));
  p.drawEllipse(QRectF(4.5, 4.5, 23, 23));
  // A thick white cross on the red disc.
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11.5, 11.5), QPointF(20.5, 20.5));
  p.drawLine(QPointF(20.5, 11.5), QPointF(11.5, 20.5));
}

void Floppy(QPainter& p) {
  p.setPen(Outline(kBlue.darker(180)));
  p.setBrush(Shaded(kBlue, 4, 28));
  // Square with its upper right corner clipped.
  Polygon(p, {{4.5, 4.5}, {24.5, 4.5}, {27.5, 7.5}, {27.5, 27.5}, {4.5, 27.5}});
  p.setPen(Outline(QColor(110, 116, 126)));
  p.setBrush(kSteel);
  // The shutter; the dark rectangle inside it is its window.
  p.drawRect(QRectF(9.5, 4.5, 13, 9));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 76, 86));
  p.drawRect(QRectF(17.5, 6, 3, 6));
  p.setPen(Outline(QColor(150, 150, 150)));
  p.setBrush(kPaper);
  // The label, with two ruled lines.
  p.drawRect(QRectF(8.5, 16.5, 15, 11));
  p.setPen(QPen(QColor(150, 170, 210), 1));
  p.drawLine(QPointF(10.5, 20.5), QPointF(21.5, 20.5));
  p.drawLine(QPointF(10.5, 23.5), QPointF(21.5, 23.5));
}

// A clipboard whose sheet shows what is copied.
void Clipboard(QPainter& p, const std::function<void(QPainter&, const QRectF&)>& sheetContent) {
  p.setPen(Outline(kBoard.darker(170)));
  p.setBrush(Shaded(kBoard, 3, 30));
  p.drawRoundedRect(QRectF(5.5, 3.5, 21, 26), 2, 2);
  const QRectF sheet(8.5, 7.5, 15, 19);
  p.setPen(Outline(QColor(140, 140, 140)));
  p.setBrush(kPaper);
  p.drawRect(sheet);
  p.setPen(Outline(QColor(90, 96, 106)));
  p.setBrush(kSteel);
  p.drawRoundedRect(QRectF(11.5, 1.5, 9, 5), 1.5, 1.5);
  // The inset area works out to x 10, y 9.5, 12.5 wide and 15.5 high.
  sheetContent(p, sheet.adjusted(1.5, 2, -1, -1.5));
}

void PictureOnSheet(QPainter& p, const QRectF& area) {
  // The picture is moved down 1 unit and made 3 units shorter than the area.
  const QRectF picture(area.left(), area.top() + 1, area.width(), area.height() - 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(120, 180, 240));
  p.drawRect(picture);
  p.setBrush(QColor(250, 200, 40));
  p.drawEllipse(QRectF(picture.right() - 5, picture.top() + 1.5, 3.5, 3.5));
  p.setBrush(QColor(60, 150, 60));
  // Hills rise from the bottom left and fall to the bottom right of the picture.
  Polygon(p, {{picture.left(), picture.bottom()},
              {picture.left() + 4.5, picture.top() + 5},
              {picture.left() + 8, picture.top() + 9.5},
              {picture.left() + 10, picture.top() + 7.5},
              {picture.right(), picture.bottom()}});
}

// A grid with a coloured header row, for the measurement tables.
void Table(QPainter& p, const QRectF& area, int columns, int rows, bool shadeFirstColumn) {
  // The first row is the header, so a table of 5 rows shows 4 body rows.
  const qreal cellWidth = area.width() / columns;
  const qreal cellHeight = area.height() / rows;
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawRect(QRectF(area.left(), area.top(), area.width(), cellHeight));
  if (shadeFirstColumn) {
    p.setBrush(QColor(205, 222, 245));
    p.drawRect(QRectF(area.left(), area.top() + cellHeight, cellWidth, area.height() - cellHeight));
  }
  p.setPen(QPen(QColor(120, 130, 145), 1));
  // Column lines start below the header, which stays one solid band.
  for (int column = 1; column < columns; ++column) {
    // Rounding and adding 0.5 puts the 1-unit lines on pixel centres, so they stay sharp.
    const qreal x = qRound(area.left() + column * cellWidth) + 0.5;
    p.drawLine(QPointF(x, area.top() + cellHeight), QPointF(x, area.bottom()));
  }
  // Row lines start at row 2, because the header's lower edge is already the boundary of its fill.
  for (int row = 2; row < rows; ++row) {
    const qreal y = qRound(area.top() + row * cellHeight) + 0.5;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
  }
}

void ExitDoor(QPainter& p) {
  p.setPen(Outline(kInk));
  p.setBrush(QColor(70, 60, 56));
  p.drawRect(QRectF(4.5, 3.5, 14, 25));
  const QColor wood(190, 124, 64);
  p.setBrush(Shaded(wood, 4, 30));
  // The open door leaf is drawn as a parallelogram over the dark doorway.
  Polygon(p, {{4.5, 3.5}, {12.5, 6}, {12.5, 30.5}, {4.5, 28.5}});
  const QColor green(44, 160, 70);
  p.setPen(Outline(green.darker(170)));
  p.setBrush(Shaded(green, 9, 24));
  // A green arrow points out of the door.
  Polygon(p, {{14.5, 13.5}, {21.5, 13.5}, {21.5, 8.5}, {29.5, 16}, {21.5, 23.5}, {21.5, 18.5}, {14.5, 18.5}});
}

void About(QPainter& p) {
  p.setPen(Outline(kBlue.darker(170)));
  p.setBrush(Shaded(kBlue, 3, 29));
  p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(14, 7.5, 4, 4));
  // A dot over a bar makes an "i" on the blue disc.
  p.drawRoundedRect(QRectF(14, 13.5, 4, 11.5), 1.5, 1.5);
}

// Three stacked positions, the front one showing a field of cells.
void FrameList(QPainter& p) {
  for (int layer = 0; layer < 3; ++layer) {
    // Three frames, each offset 4 units down and right; layer 2 is in front.
    const QRectF frame(3.5 + layer * 4, 4.5 + layer * 4, 17, 14);
    p.setPen(Outline(kInk));
    // darker(100) leaves the colour unchanged, so the back frame is the lightest and layer 1 is
    // darker by 12.
    p.setBrush(layer == 2 ? QColor(24, 26, 30) : QColor(205, 210, 220).darker(100 + layer * 12));
    p.drawRect(frame);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 210, 90));
  p.drawEllipse(QRectF(14, 15.5, 5, 4.5));
  p.setBrush(QColor(235, 70, 70));
  p.drawEllipse(QRectF(21.5, 20.5, 4, 4));
  p.setBrush(QColor(90, 130, 255));
  p.drawEllipse(QRectF(15, 23, 3, 3));
}

// Triangles point the way; a bar marks the end of the frames.
void Navigation(QPainter& p, bool forward, bool toEnd) {
  p.setPen(Outline(kBlue.darker(170)));
  p.setBrush(Shaded(kBlue, 6, 26));
  // When a bar is drawn, the triangle moves 3 units away from it: left for forward, right for
  // backward.
  const qreal shift = toEnd ? (forward ? -3 : 3) : 0;
  if (forward) {
    Polygon(p, {{10.5 + shift, 6.5}, {23.5 + shift, 16}, {10.5 + shift, 25.5}});
  } else {
    Polygon(p, {{21.5 + shift, 6.5}, {8.5 + shift, 16}, {21.5 + shift, 25.5}});
  }
  if (toEnd) p.drawRect(forward ? QRectF(22.5, 6.5, 4, 19) : QRectF(5.5, 6.5, 4, 19));
}

void Contrast(QPainter& p) {
  const QRectF disc(4.5, 4.5, 23, 23);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(disc);
  p.setBrush(QColor(16, 16, 16));
  // Qt's pie angles are in sixteenths of a degree. Starting at 90° and spanning 180° covers the
  // left half.
  p.drawPie(disc, 90 * 16, 180 * 16);
  p.setPen(Outline(kInk, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(disc);
}

// A small square in the corner of a dashed one it was shrunk from.
void HalfSize(QPainter& p) {
  p.setPen(QPen(QColor(110, 116, 126), 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(4.5, 4.5, 23, 23));
  p.setPen(Outline(kBlue.darker(170)));
  p.setBrush(Shaded(kBlue, 4, 16));
  // The small square is exactly a quarter of the dashed one, sharing its upper left corner.
  p.drawRect(QRectF(4.5, 4.5, 11.5, 11.5));
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  // The arrow runs from the lower right corner toward the small square.
  p.drawLine(QPointF(26, 26), QPointF(19.5, 19.5));
  p.setPen(Outline(kInk));
  p.setBrush(kInk);
  Polygon(p, {{17.5, 17.5}, {23.5, 18.5}, {18.5, 23.5}});
}

void ResultsTable(QPainter& p) {
  const QRectF sheet(3.5, 5.5, 25, 21);
  p.setPen(Qt::NoPen);
  p.setBrush(kPaper);
  p.drawRect(sheet);
  // The table covers the sheet directly, with its first column shaded; no clipboard is drawn
  // around it.
  Table(p, sheet, 3, 5, true);
  p.setPen(Outline(kInk));
  p.setBrush(Qt::NoBrush);
  p.drawRect(sheet);
}

// A marching-ants rectangle over a soft field: the display background.
void BackgroundRectangle(QPainter& p) {
  QLinearGradient field(4, 4, 28, 28);
  field.setColorAt(0, QColor(150, 158, 170));
  field.setColorAt(1, QColor(226, 230, 236));
  p.setPen(Outline(QColor(120, 126, 136)));
  p.setBrush(field);
  p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2, 2);
  const QRectF marquee(8.5, 8.5, 15, 15);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawRect(marquee);
  QPen ants(Qt::black, 1);
  // A dash pattern of 2 on and 2 off, drawn over a white solid line, gives the marching-ants look.
  ants.setDashPattern({2, 2});
  p.setPen(ants);
  p.setBrush(Qt::NoBrush);
  p.drawRect(marquee);
}

void NoBackground(QPainter& p) {
  BackgroundRectangle(p);
  const QColor red(220, 40, 36);
  p.setPen(QPen(red, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // A red circle and slash, drawn over the background icon, mean no background.
  p.drawEllipse(QRectF(5, 5, 22, 22));
  p.drawLine(QPointF(9, 23), QPointF(23, 9));
}

// The two overlapping corner pieces of a cropping tool; the grey one stays
// visible on dark tool bars too.
void Crop(QPainter& p) {
  // Square caps and miter joins keep the crop marks sharp-cornered, unlike the round outlines
  // elsewhere.
  p.setPen(QPen(QColor(118, 124, 134), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(9.5, 3.5), QPointF(9.5, 22.5), QPointF(28.5, 22.5)}));
  p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(QPolygonF({QPointF(3.5, 9.5), QPointF(22.5, 9.5), QPointF(22.5, 28.5)}));
}

}  // namespace

QList<QImage> MakeActionIcons() {
  using TDraw = std::function<void(QPainter&)>;
  // Each call returns a drawing bound to its colour, so the seven colour slots share ColourDot.
  const auto dot = [](QColor colour) { return [colour](QPainter& p) { ColourDot(p, colour); }; };
  // The returned list follows this order one to one. A caller that picks icons by position depends
  // on it, and inserting an entry shifts every later icon.
  const std::vector<TDraw> drawings = {
      dot(QColor(224, 40, 40)),    // acShowRed
      dot(QColor(40, 180, 60)),    // acShowGreen
      dot(QColor(48, 92, 235)),    // acShowBlue
      dot(QColor(214, 50, 214)),   // acShowMagenta
      dot(QColor(30, 200, 222)),   // acShowCyan
      dot(QColor(242, 212, 30)),   // acShowYellow
      dot(QColor(168, 168, 168)),  // acShowGray
      GreyScale,
      ChannelSelector,
      Histogram,
      Mask,
      OpenFolder,
      CloseImage,
      Floppy,
      [](QPainter& p) { Clipboard(p, PictureOnSheet); },
      [](QPainter& p) { Clipboard(p, [](QPainter& q, const QRectF& area) { Table(q, area, 3, 5, false); }); },
      ExitDoor,
      About,
      FrameList,
      [](QPainter& p) { Navigation(p, false, true); },
      [](QPainter& p) { Navigation(p, false, false); },
      [](QPainter& p) { Navigation(p, true, false); },
      [](QPainter& p) { Navigation(p, true, true); },
      Contrast,
      HalfSize,
      ResultsTable,
      BackgroundRectangle,
      NoBackground,
      Crop,
  };
  QList<QImage> icons;
  for (const TDraw& draw : drawings) {
    // Coordinates in the drawings are absolute; nothing scales them to kActionIconSize.
    QImage icon(kActionIconSize, kActionIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so it is cleared to transparent before painting.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // Antialiasing is turned on for each icon before its drawing function runs.
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting is ended before the image is stored in the list.
    painter.end();
    icons.append(icon);
  }
  return icons;
}

}  // namespace orbelin
