// Notifications: a process-wide registry through which a poster (a table view) announces a
// change by name without knowing who listens. Every observer registered for the name is told,
// in the order of registration, with the sender and a value (the posted one, or the one the
// observer was registered with when 0 is posted). Observers belong to their users, who remove
// them before freeing them. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui::framework {

class Observer {
 public:
  using Callback = void (*)(const char* name, void* sender, int32_t value);
  Observer() = default;
  Observer(Callback callback, int32_t value) : callback_(callback), value_(value) {}
  virtual ~Observer() = default;
  // Calls the callback, when one is set.
  virtual void Notify(const std::string& name, void* sender, int32_t value);
  int32_t Value() const { return value_; }

 private:
  Callback callback_ = nullptr;
  int32_t value_ = 0;
};

class NotificationCenter {
 public:
  virtual ~NotificationCenter() = default;
  // Observers added during a delivery are reached in the same pass; one removed during it is
  // not told, and removing never makes the pass skip an observer still registered.
  void Post(const std::string& name, void* sender, int32_t value);
  // Appends the observer unless it is there already; null is ignored.
  void AddObserver(Observer* observer, const std::string& name);
  void RemoveObserver(Observer* observer, const std::string& name);
  void RemoveObserverFromAll(Observer* observer);
  // The observers of a name, in order (empty for a name never registered).
  std::vector<Observer*> ObserversOf(const std::string& name) const;
  bool Knows(const std::string& name) const { return observers_.count(name) != 0; }

 private:
  struct Delivery {
    const std::string* name;
    std::size_t next;
  };
  void Erase(const std::string& name, std::vector<Observer*>& list, std::size_t index);

  std::map<std::string, std::vector<Observer*>> observers_;
  std::vector<Delivery*> deliveries_;  // posts under way, innermost last
};

NotificationCenter& NotificationCenterInstance();
// Post with value 0.
void PostNotification(const char* name, void* sender);
void AddObserver(Observer* observer, const char* name);
// A null name removes the observer from every name.
void RemoveObserver(Observer* observer, const char* name);

// Names the table views post.
inline constexpr char kNotificationItemRemoved[] = "NotificationItemRemoved";
inline constexpr char kNotificationItemAdded[] = "NotificationItemAdded";
inline constexpr char kNotificationItemDeselected[] = "NotificationItemDeselected";
inline constexpr char kNotificationItemSelected[] = "NotificationItemSelected";
inline constexpr char kNotificationSelectionChanged[] = "NotificationSelectionChanged";
inline constexpr char kNotificationNumberOfRowsChanged[] = "NotificationNumberOfRowsChanged";
inline constexpr char kNotificationItemDataChanged[] = "NotificationItemDataChanged";

// Forgets every registration (tests).
void ResetNotifications();

}  // namespace ui::framework
