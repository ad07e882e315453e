#pragma once
// The ordered list from which BuildMenu, BuildMenuItems and BuildToolBar make
// menus and tool bars. It reads left to right, like the menu it describes:
//
//   BuildMenu(menuBar(), {"File", "<", acOpen, "-", acExit, ">", "View", "<", ..., ">"});
//   BuildToolBar(toolBar, {acOpen, "-", acSelectFrame, frameMenu, "|", acExit});
//
// Items:
//   a QAction*          a menu item or tool button showing and running the action
//   a QMenu*            a popup: in a menu it replaces the item before it and shows
//                       as that item's submenu; on a tool bar it becomes the drop-down
//                       menu of the button before it
//   an int              picture of the item before it, from the builder's image list
//   a TClickHandler     click handler of the item before it
//   "<" ... ">"         (menus) the items between are the submenu of the item before "<";
//                       a ">" with no "<" open ends the whole build
//   "-"                 a separator line (menus) or a 7-pixel separator (tool bars)
//   "|"                 (tool bars) a 13-pixel divider
//   "$Ka" "$Km" "$Kp"   (menus) hot-key mode for the items that follow
//   any other text      an item or button with that caption
// Items that need an item before them raise kMisplacedBuildItemMessage when
// there is none, as does an object that is neither an action nor a menu.
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QIcon;
class QObject;

namespace orbelin {

// Click handler of a built item; sender is the menu item (a QAction) or the tool button.
struct TClickHandler {
  std::function<void(QObject* sender)> Call;
};

// The pictures that integer items choose from, usually the window's icons.
using TImageList = QList<QImage>;

class TBuildItem {
public:
  enum TKind : uint8_t { bkObject, bkImageIndex, bkClickHandler, bkText };

  TBuildItem(QObject* object) : kind_(bkObject), object_(object) {}
  TBuildItem(int imageIndex) : kind_(bkImageIndex), imageIndex_(imageIndex) {}
  TBuildItem(TClickHandler handler) : kind_(bkClickHandler), handler_(std::move(handler)) {}
  TBuildItem(const char* text) : kind_(bkText), text_(QString::fromUtf8(text)) {}
  TBuildItem(const std::string& text) : kind_(bkText), text_(QString::fromStdString(text)) {}
  TBuildItem(const QString& text) : kind_(bkText), text_(text) {}
  TBuildItem(char text) : kind_(bkText), text_(QChar::fromLatin1(text)) {}

  TKind Kind() const { return kind_; }
  QObject* Object() const { return object_; }
  int ImageIndex() const { return imageIndex_; }
  const TClickHandler& Handler() const { return handler_; }
  const QString& Text() const { return text_; }

private:
  TKind kind_;
  QObject* object_ = nullptr;
  int imageIndex_ = -1;
  TClickHandler handler_;
  QString text_;
};

using TBuildList = std::vector<TBuildItem>;

inline constexpr const char* kMisplacedBuildItemMessage =
    "Menu item/ToolButton must be created before making any changes.";

// Raises kMisplacedBuildItemMessage as a plain orbelin::Exception; the build stops
// there and what was built so far stays.
[[noreturn]] void RaiseMisplacedBuildItem();

// The picture of images[index] as an icon; an empty icon outside the list.
QIcon IconFromList(const TImageList& images, int index);

}  // namespace orbelin
