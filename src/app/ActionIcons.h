#pragma once
// The main window's image list: the 32 x 32 icons of its actions, drawn in
// code. Icon i belongs to action i of TMainAction (0 red dot ... 28 crop).
#include <QImage>
#include <QList>

namespace orbelin {

inline constexpr int kActionIconSize = 32;
inline constexpr int kActionIconCount = 29;

// kActionIconCount transparent ARGB pictures of kActionIconSize squared.
QList<QImage> MakeActionIcons();

}  // namespace orbelin
