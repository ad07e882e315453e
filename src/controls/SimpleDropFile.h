#pragma once
// Files dropped on a widget, as a list of paths: the local files of a drag
// from a file manager (file:// URL lists), in the order given, with shortcut
// files replaced by their targets.
#include <QWidget>

#include <functional>

#include "controls/MessageProxyManager.h"
#include "foundation/ArrayOfStrings.h"

class QMimeData;

namespace orbelin {

class tSimpleDropFile {
public:
  using TDropEvent = std::function<void(QWidget* sender, const TArrayOfStrings& paths)>;

  // Takes drops on control through manager (the process-wide one when none
  // is given). Raises EMessages "%s is not tWinControl." without a control.
  explicit tSimpleDropFile(QWidget* control, tMessageProxyManager* manager = nullptr);
  ~tSimpleDropFile();
  tSimpleDropFile(const tSimpleDropFile&) = delete;
  tSimpleDropFile& operator=(const tSimpleDropFile&) = delete;

  QWidget* Control() const { return control_; }
  tMessageProxyManager& Manager() const { return manager_; }

  // Whether drops are taken; the program's busy bracket switches it off, and
  // a refused drag shows the "no drop" pointer.
  bool Accept() const { return accept_; }
  void SetAccept(bool accept);

  // Whether shortcut files (symbolic links, .lnk, .desktop) are replaced by their targets.
  bool ResolveLinks() const { return resolveLinks_; }
  void SetResolveLinks(bool resolve) { resolveLinks_ = resolve; }

  // Called with the widget and the paths, never with an empty list. It runs
  // inside Qt's event dispatch and must not throw: the program shows errors
  // of the command it runs itself.
  TDropEvent OnDrop;

  // The paths of a drop: the local files among the URLs in order, resolved
  // when resolveLinks is set; non-file URLs and empty paths are left out.
  static TArrayOfStrings DroppedPaths(const QMimeData& data, bool resolveLinks);

private:
  bool Takes(const QMimeData* data) const;
  bool HandleDrag(QEvent* event);
  bool HandleDrop(QEvent* event);

  QPointer<QWidget> control_;
  tMessageProxyManager& manager_;
  bool accept_ = true;
  bool resolveLinks_ = true;
};

}  // namespace orbelin
