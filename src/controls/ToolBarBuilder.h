#pragma once
// Tool bars built at run time from a build list (see BuildList.h): one button
// per action, 7-pixel separators ("-"), 13-pixel dividers ("|"), caption
// buttons for other texts, and a popup menu after an action as that button's
// drop-down and context menu. The buttons then get the size the icon size
// asks for: 41 x 44 for 32 x 32 icons.
#include <QSize>

#include "controls/BuildList.h"

class QToolBar;

namespace orbelin {

inline constexpr int kToolBarSeparatorWidth = 7;
inline constexpr int kToolBarDividerWidth = 13;

// Appends the list's buttons to the tool bar, then sizes every button of it.
// A non-empty image list also sets the tool bar's icon size (its first
// picture's); otherwise the tool bar's own icon size counts.
void BuildToolBar(QToolBar* toolBar, const TBuildList& items, const TImageList& images = {});

// s = h + h / 4 + 4; height s (plus captionHeight + 2 when captions show), width s / 8 + w + 4.
QSize ToolBarButtonSize(QSize iconSize, int captionHeight = 0);

}  // namespace orbelin
