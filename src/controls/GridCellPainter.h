#pragma once
// Drawing a grid cell's text from its TDrawTextStyle with Qt: font, colours,
// margins, alignment and overflow, and measuring the room a text needs.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "controls/DrawTextStyle.h"

class QPainter;

namespace orbelin {

QColor ToQColor(uint32_t color);
uint32_t FromQColor(const QColor& color);

// The grid font with the style's font fields applied.
QFont StyleFont(const QFont& base, const TDrawTextStyle& style);
// Qt alignment and wrapping flags for the style (unset: left, top, clipped).
int StyleTextFlags(const TDrawTextStyle& style);
// The cell rectangle less the style's set margins.
QRect StyleTextRect(const QRect& cell, const TDrawTextStyle& style);

// Draws text into the cell's text rectangle with the style's font colour
// (or the given default), alignment and overflow; nothing outside the cell.
void DrawStyledText(QPainter& painter, const QRect& cell, const QString& text, const TDrawTextStyle& style,
                    const QFont& font, const QColor& defaultColor, Qt::LayoutDirection direction);

// The size text needs in a cell of the given width, margins included.
QSize StyledTextExtent(const QString& text, const TDrawTextStyle& style, const QFont& font, int cellWidth);

}  // namespace orbelin
