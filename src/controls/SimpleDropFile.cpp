/*
 * Accepts file drops on a widget by registering drag and drop handlers with a message proxy
 * manager instead of deriving from the widget. Drag enter and drag move are accepted only while
 * Takes holds. A drop turns the URL list into local paths and passes a non-empty list to OnDrop.
 * The destructor removes the same entries unless the widget, and with it the hook, is already
 * gone.
 */
#include "controls/SimpleDropFile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "foundation/Exceptions.h"
#include "foundation/ShortcutResolution.h"

namespace orbelin {
namespace {

// The types registered in the constructor; the destructor removes them together.
constexpr QEvent::Type kDropEvents[] = {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop};

}  // namespace

tSimpleDropFile::tSimpleDropFile(QWidget* control, tMessageProxyManager* manager)
    : control_(control), manager_(manager != nullptr ? *manager : tMessageProxyManager::Global()) {
  // Raised before anything is registered, so nothing needs undoing.
  if (control == nullptr) RaiseErrorFmt<EMessages>("%s is not tWinControl.", "");
  // The handlers capture this, so the destructor must remove them before the object goes.
  manager_.RegisterMessageHandler(control, QEvent::DragEnter, [this](QWidget*, QEvent* e) { return HandleDrag(e); });
  manager_.RegisterMessageHandler(control, QEvent::DragMove, [this](QWidget*, QEvent* e) { return HandleDrag(e); });
  manager_.RegisterMessageHandler(control, QEvent::Drop, [this](QWidget*, QEvent* e) { return HandleDrop(e); });
  // A widget keeps its drop setting when its native window is made anew;
  // setting it again costs nothing and keeps drops working wherever it does not.
  manager_.RegisterRehook(control, this, [this](QWidget* widget) { widget->setAcceptDrops(accept_); });
  control->setAcceptDrops(true);
}

tSimpleDropFile::~tSimpleDropFile() {
  // control_ is a QPointer: a deleted widget took its hook and handlers with it.
  if (control_ == nullptr) return;
  // Removed first, while the hook surely exists; other components' handlers can keep the hook
  // alive after the drop entries go.
  manager_.UnregisterRehook(control_, this);
  for (const QEvent::Type type : kDropEvents) manager_.RegisterMessageHandler(control_, type, nullptr);
}

void tSimpleDropFile::SetAccept(bool accept) {
  if (accept == accept_) return;
  accept_ = accept;
  if (control_ != nullptr) control_->setAcceptDrops(accept);
}

bool tSimpleDropFile::Takes(const QMimeData* data) const {
  return accept_ && OnDrop && data != nullptr && data->hasUrls();
}

bool tSimpleDropFile::HandleDrag(QEvent* event) {
  // QDragEnterEvent derives from QDragMoveEvent, so both event types can be cast to it.
  auto* drag = static_cast<QDragMoveEvent*>(event);
  // Returning false lets the widget handle the drag itself.
  if (!Takes(drag->mimeData())) return false;
  drag->acceptProposedAction();
  return true;
}

bool tSimpleDropFile::HandleDrop(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (!Takes(drop->mimeData())) return false;
  const TArrayOfStrings paths = DroppedPaths(*drop->mimeData(), resolveLinks_);
  // The drop is accepted even when no path remains; OnDrop is then skipped.
  drop->acceptProposedAction();
  if (paths.Count() > 0) OnDrop(control_, paths);
  return true;
}

TArrayOfStrings tSimpleDropFile::DroppedPaths(const QMimeData& data, bool resolveLinks) {
  TArrayOfStrings paths;
  for (const QUrl& url : data.urls()) {
    // Non-file URLs are skipped, and the rest keep their order.
    if (!url.isLocalFile()) continue;
    std::string path = url.toLocalFile().toStdString();
    if (resolveLinks && !path.empty()) path = ResolveDroppedPath(path);
    if (!path.empty()) paths.Add(std::move(path));
  }
  return paths;
}

}  // namespace orbelin
