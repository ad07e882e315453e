#pragma once
// Lets several independent components handle chosen events of one widget
// without deriving from it: each widget that has handlers gets one hook, an
// event filter that offers every event to the first enabled handler
// registered for its type before the widget sees it.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

namespace orbelin {

// True when the handler dealt with the event; the widget then does not see
// it. Handlers run inside Qt's event dispatch and must not throw.
using TEventHandler = std::function<bool(QWidget* control, QEvent* event)>;
// Called with the widget when its native window was created anew.
using TRehookCallback = std::function<void(QWidget* control)>;

// The hook of one widget; a child object of it, so it goes with the widget.
class tListMessageProxy : public QObject {
public:
  explicit tListMessageProxy(QWidget* control);

  QWidget* Control() const { return control_; }
  // Adds an entry for the type or replaces the handler of the existing one.
  void SetHandler(QEvent::Type type, TEventHandler handler);
  void RemoveHandler(QEvent::Type type);
  void EnableHandler(QEvent::Type type, bool enabled);
  bool Empty() const { return entries_.empty(); }
  int HandlerCount() const { return static_cast<int>(entries_.size()); }
  // At most one callback per owner; a second one replaces the first.
  void SetRehook(const void* owner, TRehookCallback callback);
  void RemoveRehook(const void* owner);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TEntry {
    QEvent::Type type;
    TEventHandler handler;
    bool enabled = true;
  };
  struct TRehook {
    const void* owner;
    TRehookCallback callback;
  };
  QWidget* control_;
  std::vector<TEntry> entries_;  // in order of registration
  std::vector<TRehook> rehooks_;
};

class tMessageProxyManager {
public:
  tMessageProxyManager() = default;
  ~tMessageProxyManager();
  tMessageProxyManager(const tMessageProxyManager&) = delete;
  tMessageProxyManager& operator=(const tMessageProxyManager&) = delete;

  // The process-wide manager, created on first use and freed at program end.
  static tMessageProxyManager& Global();

  // With a handler: hooks the widget if needed and sets the handler of that
  // event type. Without one: removes the entry; a hook left without entries
  // is removed from the widget.
  void RegisterMessageHandler(QWidget* control, QEvent::Type type, TEventHandler handler);
  void EnableMessageHandler(QWidget* control, QEvent::Type type, bool enabled);
  // Re-hook callbacks need a hook: register a handler first.
  void RegisterRehook(QWidget* control, const void* owner, TRehookCallback callback);
  void UnregisterRehook(QWidget* control, const void* owner);

  // The widget's hook, or nullptr.
  tListMessageProxy* Hook(QWidget* control) const;

private:
  std::unordered_map<QWidget*, QPointer<tListMessageProxy>> hooks_;
};

}  // namespace orbelin
