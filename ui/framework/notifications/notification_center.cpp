#include "ui/framework/notifications/notification_center.h"

#include <algorithm>

namespace ui::framework {

void Observer::Notify(const std::string& name, void* sender, int32_t value) {
  if (callback_ != nullptr) callback_(name.c_str(), sender, value);
}

void NotificationCenter::Post(const std::string& name, void* sender, int32_t value) {
  const auto found = observers_.find(name);
  if (found == observers_.end()) return;
  Delivery delivery{&found->first, 0};
  deliveries_.push_back(&delivery);
  // The list is read again before each delivery: observers may add or remove observers.
  while (delivery.next < found->second.size()) {
    Observer* observer = found->second[delivery.next++];
    observer->Notify(name, sender, value != 0 ? value : observer->Value());
  }
  deliveries_.erase(std::find(deliveries_.begin(), deliveries_.end(), &delivery));
}

void NotificationCenter::AddObserver(Observer* observer, const std::string& name) {
  if (observer == nullptr) return;
  std::vector<Observer*>& list = observers_[name];
  if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void NotificationCenter::Erase(const std::string& name, std::vector<Observer*>& list, std::size_t index) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  for (Delivery* d : deliveries_)
    if (*d->name == name && index < d->next) --d->next;
}

void NotificationCenter::RemoveObserver(Observer* observer, const std::string& name) {
  if (observer == nullptr) return;
  const auto found = observers_.find(name);
  if (found == observers_.end()) return;
  const auto at = std::find(found->second.begin(), found->second.end(), observer);
  if (at != found->second.end()) Erase(found->first, found->second, static_cast<std::size_t>(at - found->second.begin()));
}

void NotificationCenter::RemoveObserverFromAll(Observer* observer) {
  if (observer == nullptr) return;
  for (auto& [name, list] : observers_) RemoveObserver(observer, name);
}

std::vector<Observer*> NotificationCenter::ObserversOf(const std::string& name) const {
  const auto found = observers_.find(name);
  return found != observers_.end() ? found->second : std::vector<Observer*>{};
}

namespace {

NotificationCenter*& InstancePointer() {
  static NotificationCenter* center = nullptr;
  return center;
}

}  // namespace

NotificationCenter& NotificationCenterInstance() {
  NotificationCenter*& center = InstancePointer();
  if (center == nullptr) center = new NotificationCenter;  // never destroyed, as specified
  return *center;
}

void PostNotification(const char* name, void* sender) {
  if (name != nullptr) NotificationCenterInstance().Post(name, sender, 0);
}

void AddObserver(Observer* observer, const char* name) {
  if (name != nullptr) NotificationCenterInstance().AddObserver(observer, name);
}

void RemoveObserver(Observer* observer, const char* name) {
  if (name == nullptr) {
    NotificationCenterInstance().RemoveObserverFromAll(observer);
  } else {
    NotificationCenterInstance().RemoveObserver(observer, name);
  }
}

void ResetNotifications() { NotificationCenterInstance() = NotificationCenter(); }

}  // namespace ui::framework
