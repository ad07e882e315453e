/*
 * Turns a TDrawTextStyle into Qt drawing. Colours convert between 0x00BBGGRR and QColor, font
 * fields and alignment flags apply only when they are set, and margins shrink the cell to a text
 * rectangle. DrawStyledText combines these to draw clipped, possibly elided text. StyledTextExtent
 * measures the same layout, so a cell can be sized to fit its text.
 */
#include "controls/GridCellPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <algorithm>

namespace orbelin {

// The top byte is ignored, so kUnsetColor would become white; callers check IsSetColor first, as
// DrawStyledText does.
QColor ToQColor(uint32_t color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

uint32_t FromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return RgbColor(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()), static_cast<uint8_t>(rgb.blue()));
}

QFont StyleFont(const QFont& base, const TDrawTextStyle& style) {
  QFont font = base;
  // A set value of 1 turns the attribute on and any other set value turns it off.
  if (style.Bold != kUnsetFlag) font.setBold(style.Bold == 1);
  if (style.Italic != kUnsetFlag) font.setItalic(style.Italic == 1);
  if (style.Underline != kUnsetFlag) font.setUnderline(style.Underline == 1);
  if (style.FontSize != kUnsetFontSize) font.setPointSize(style.FontSize);
  if (!style.FontName.empty()) font.setFamily(QString::fromStdString(style.FontName));
  return font;
}

int StyleTextFlags(const TDrawTextStyle& style) {
  int flags = 0;
  switch (style.HorzAlign) {
    case haRight:
      flags |= Qt::AlignRight;
      break;
    case haCenter:
      flags |= Qt::AlignHCenter;
      break;
    default:
      // haLeft and the unset value both land here.
      flags |= Qt::AlignLeft;
  }
  switch (style.VertAlign) {
    case vaBottom:
      flags |= Qt::AlignBottom;
      break;
    case vaCenter:
      flags |= Qt::AlignVCenter;
      break;
    default:
      flags |= Qt::AlignTop;
  }
  // Wrapping is the only overflow mode expressed as a flag; the ellipsis modes are handled through
  // ElideModeOf.
  if (style.Overflow == toWordWrap) flags |= Qt::TextWordWrap;
  return flags;
}

QRect StyleTextRect(const QRect& cell, const TDrawTextStyle& style) {
  const TStyleMargins m = EffectiveMargins(style);
  return cell.adjusted(m.Left, m.Top, -m.Right, -m.Bottom);
}

namespace {

Qt::TextElideMode ElideModeOf(uint8_t overflow) {
  switch (overflow) {
    // Word and end ellipsis both cut at the right end of each line.
    case toEllipsisEnd:
    case toEllipsisWord:
      return Qt::ElideRight;
    case toEllipsisPath:
      return Qt::ElideMiddle;
    default:
      return Qt::ElideNone;
  }
}

}  // namespace

void DrawStyledText(QPainter& painter, const QRect& cell, const QString& text, const TDrawTextStyle& style,
                    const QFont& font, const QColor& defaultColor, Qt::LayoutDirection direction) {
  if (text.isEmpty()) return;
  const QRect textRect = StyleTextRect(cell, style);
  // Margins that use up the whole cell leave no room, and nothing is drawn.
  if (textRect.width() <= 0 || textRect.height() <= 0) return;
  painter.save();
  // IntersectClip keeps any clip already on the painter, and restore() puts it back afterwards.
  painter.setClipRect(cell, Qt::IntersectClip);
  painter.setFont(font);
  painter.setPen(IsSetColor(style.FontColor) ? ToQColor(style.FontColor) : defaultColor);
  painter.setLayoutDirection(direction);
  const Qt::TextElideMode elide = ElideModeOf(style.Overflow);
  int flags = StyleTextFlags(style);
  // In right-to-left layout the horizontal bits are swapped to their visual side while the
  // vertical bits are kept.
  if (direction == Qt::RightToLeft)
    flags = (flags & ~static_cast<int>(Qt::AlignHorizontal_Mask)) |
            static_cast<int>(QStyle::visualAlignment(direction, Qt::Alignment(flags & Qt::AlignHorizontal_Mask)));
  if (elide == Qt::ElideNone) {
    painter.drawText(textRect, flags, text);
  } else {
    const QFontMetrics metrics(font);
    // Each line is elided on its own to the text rectangle's width, because elidedText works on a
    // single line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = metrics.elidedText(line, elide, textRect.width());
    painter.drawText(textRect, flags, lines.join(QLatin1Char('\n')));
  }
  painter.restore();
}

QSize StyledTextExtent(const QString& text, const TDrawTextStyle& style, const QFont& font, int cellWidth) {
  const TStyleMargins m = EffectiveMargins(style);
  const QFontMetrics metrics(font);
  QSize size;
  if (style.Overflow == toWordWrap) {
    const int width = std::max(cellWidth - m.Left - m.Right, 1);
    // The 1 << 20 height leaves the text's own height as the limit; the width stays at least 1
    // even when the margins exceed the cell.
    size = metrics.boundingRect(QRect(0, 0, width, 1 << 20), StyleTextFlags(style), text).size();
  } else {
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    // Without wrapping the widest line sets the width and each line adds one font height, so
    // "ab\ncd\ne" is three lines high.
    size = QSize(widest, static_cast<int>(lines.size()) * metrics.height());
  }
  // The margins are added back, with unset margins counting as 0.
  return size + QSize(m.Left + m.Right, m.Top + m.Bottom);
}

}  // namespace orbelin
