/*
 * Routes chosen events of a widget to handlers registered by separate components. The manager maps
 * each widget to one tListMessageProxy, created with the widget's first handler and detached when
 * its last one is removed. The proxy filters the widget's events, runs re-hook callbacks when the
 * native window changes, and gives each event to the first enabled entry of its type. Proxies are
 * children of their widgets, so the map holds QPointers that turn null when a widget is deleted.
 */
#include "controls/MessageProxyManager.h"

#include <algorithm>

#include "foundation/AutoReleasePool.h"

namespace orbelin {

// Parented to the widget, so Qt deletes the hook with it; as an event filter it sees each event
// before the widget does.
tListMessageProxy::tListMessageProxy(QWidget* control) : QObject(control), control_(control) {
  control->installEventFilter(this);
}

void tListMessageProxy::SetHandler(QEvent::Type type, TEventHandler handler) {
  // At most one entry per type: a new handler for a registered type replaces the old one and keeps
  // its place and enabled flag.
  const auto found = std::find_if(entries_.begin(), entries_.end(), [type](const TEntry& e) { return e.type == type; });
  if (found != entries_.end())
    found->handler = std::move(handler);
  else
    entries_.push_back({type, std::move(handler), true});
}

void tListMessageProxy::RemoveHandler(QEvent::Type type) {
  std::erase_if(entries_, [type](const TEntry& entry) { return entry.type == type; });
}

void tListMessageProxy::EnableHandler(QEvent::Type type, bool enabled) {
  for (TEntry& entry : entries_)
    if (entry.type == type) entry.enabled = enabled;
}

void tListMessageProxy::SetRehook(const void* owner, TRehookCallback callback) {
  RemoveRehook(owner);
  rehooks_.push_back({owner, std::move(callback)});
}

void tListMessageProxy::RemoveRehook(const void* owner) {
  std::erase_if(rehooks_, [owner](const TRehook& rehook) { return rehook.owner == owner; });
}

bool tListMessageProxy::eventFilter(QObject* watched, QEvent* event) {
  // Only the hooked widget's events are handled; anything else passes on.
  if (watched != control_) return false;
  if (event->type() == QEvent::WinIdChange) {
    // A callback may change the list; call a copy.
    const std::vector<TRehook> rehooks = rehooks_;
    // Re-hook callbacks run before the handlers, and a handler registered for WinIdChange still
    // gets that event.
    for (const TRehook& rehook : rehooks) rehook.callback(control_);
  }
  for (const TEntry& entry : entries_) {
    if (entry.type != event->type() || !entry.enabled) continue;
    // The handler may unregister itself; keep it alive while it runs.
    const TEventHandler handler = entry.handler;
    // The first match decides: its result is returned and no later entry is tried, so entries_ is
    // not read again after a handler that changed it.
    return handler(control_, event);
  }
  return false;
}

tMessageProxyManager::~tMessageProxyManager() {
  // A hook whose widget already deleted it reads as null, and deleting null does nothing.
  for (auto& [control, hook] : hooks_) delete hook.data();
}

tMessageProxyManager& tMessageProxyManager::Global() {
  // A function-local static, so it is created once, on the first call.
  static tMessageProxyManager* const manager = AutoReleasePool().Add(new tMessageProxyManager);
  return *manager;
}

tListMessageProxy* tMessageProxyManager::Hook(QWidget* control) const {
  const auto found = hooks_.find(control);
  // A hook that went with its widget leaves a null pointer behind.
  return found == hooks_.end() ? nullptr : found->second.data();
}

void tMessageProxyManager::RegisterMessageHandler(QWidget* control, QEvent::Type type, TEventHandler handler) {
  if (control == nullptr) return;
  tListMessageProxy* hook = Hook(control);
  // An empty std::function means removal of the entry for this type.
  if (handler) {
    if (hook == nullptr) {
      hook = new tListMessageProxy(control);
      // Assigning by key also replaces an entry whose hook went with its widget.
      hooks_[control] = hook;
    }
    hook->SetHandler(type, std::move(handler));
    return;
  }
  if (hook == nullptr) {
    // Clears a key whose hook went with its widget.
    hooks_.erase(control);
    return;
  }
  hook->RemoveHandler(type);
  if (hook->Empty()) {
    hooks_.erase(control);
    // The hook may be inside its own event filter right now: unhook at once, free later.
    control->removeEventFilter(hook);
    hook->deleteLater();
  }
}

void tMessageProxyManager::EnableMessageHandler(QWidget* control, QEvent::Type type, bool enabled) {
  // Calls for a widget without a hook are ignored; the same holds for the re-hook calls below.
  if (tListMessageProxy* hook = Hook(control)) hook->EnableHandler(type, enabled);
}

void tMessageProxyManager::RegisterRehook(QWidget* control, const void* owner, TRehookCallback callback) {
  if (tListMessageProxy* hook = Hook(control)) hook->SetRehook(owner, std::move(callback));
}

void tMessageProxyManager::UnregisterRehook(QWidget* control, const void* owner) {
  if (tListMessageProxy* hook = Hook(control)) hook->RemoveRehook(owner);
}

}  // namespace orbelin
