// Notifications: delivery in registration order with the posted or registered value, one
// delivery per observer, and changes to the registrations during a delivery.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/framework/notifications/notification_center.h"

namespace ui::framework {
namespace {

// Shared by the logging observers, so the order of entries across observers is the order of
// delivery.
std::vector<std::string> g_log;

// Overrides Notify to log "label:name:value" and then run an optional callback. The entry is
// written first, so it is in place before the callback changes any registration.
class LoggingObserver : public Observer {
 public:
  LoggingObserver(std::string label, int32_t value, std::function<void()> during = {})
      : Observer(nullptr, value), label_(std::move(label)), during_(std::move(during)) {}
  void Notify(const std::string& name, void*, int32_t value) override {
    g_log.push_back(label_ + ":" + name + ":" + std::to_string(value));
    if (during_) during_();
  }

 private:
  std::string label_;
  std::function<void()> during_;
};

// The notification center is one shared instance, so it is reset on both sides of a test; the
// tests register pointers to local observers, which must not carry over into the next test.
class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNotifications();
    g_log.clear();
  }
  void TearDown() override { ResetNotifications(); }
};

TEST_F(NotificationTest, ObserversAreToldInOrderWithTheirValues) {
  LoggingObserver a("a", 7), b("b", 0);
  AddObserver(&a, kNotificationItemAdded);
  AddObserver(&b, kNotificationItemAdded);
  AddObserver(&a, kNotificationItemAdded);  // once per post
  AddObserver(nullptr, kNotificationItemAdded);
  // This post carries no value, so each observer gets its registered one, 7 and 0; the next post's
  // 5 replaces both. The second registration of a neither repeats nor moves its entry, and the
  // null observer leaves none.
  PostNotification(kNotificationItemAdded, nullptr);
  NotificationCenterInstance().Post(kNotificationItemAdded, nullptr, 5);
  PostNotification(kNotificationItemRemoved, nullptr);  // nobody registered
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:NotificationItemAdded:7", "b:NotificationItemAdded:0",
                                             "a:NotificationItemAdded:5", "b:NotificationItemAdded:5"}));
  // Posting to a name without observers must not create the name.
  EXPECT_FALSE(NotificationCenterInstance().Knows(kNotificationItemRemoved));
}

TEST_F(NotificationTest, RemovingFromAllNamesKeepsTheNames) {
  LoggingObserver a("a", 1), b("b", 2);
  for (const char* name : {kNotificationItemSelected, kNotificationSelectionChanged}) {
    AddObserver(&a, name);
    AddObserver(&b, name);
  }
  // A null name removes the observer from every name; b stays registered under both.
  RemoveObserver(&a, nullptr);
  PostNotification(kNotificationItemSelected, nullptr);
  PostNotification(kNotificationSelectionChanged, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:NotificationItemSelected:2", "b:NotificationSelectionChanged:2"}));
  RemoveObserver(&b, kNotificationItemSelected);
  // A name whose last observer has left is still known, with an empty list, unlike a name that was
  // never registered.
  EXPECT_TRUE(NotificationCenterInstance().Knows(kNotificationItemSelected));
  EXPECT_TRUE(NotificationCenterInstance().ObserversOf(kNotificationItemSelected).empty());
}

TEST_F(NotificationTest, ChangesDuringADeliverySkipNobody) {
  LoggingObserver late("late", 4);
  LoggingObserver first("first", 1);
  // The lambda refers to self while self is still being constructed, which works because it is
  // called only on delivery.
  LoggingObserver self("self", 2, [&] { RemoveObserver(&self, kNotificationItemDataChanged); });
  // Removes an observer that was already told and sits before the current position, then appends a
  // new one. A walk by plain index would now step over next; the expected log has it told, and
  // late as well, within the same post.
  LoggingObserver earlier("earlier", 3, [&] {
    RemoveObserver(&first, kNotificationItemDataChanged);
    AddObserver(&late, kNotificationItemDataChanged);
  });
  LoggingObserver next("next", 5);
  for (Observer* o : std::vector<Observer*>{&first, &self, &earlier, &next}) AddObserver(o, kNotificationItemDataChanged);
  PostNotification(kNotificationItemDataChanged, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"first:NotificationItemDataChanged:1", "self:NotificationItemDataChanged:2",
                                             "earlier:NotificationItemDataChanged:3", "next:NotificationItemDataChanged:5",
                                             "late:NotificationItemDataChanged:4"}));
}

TEST_F(NotificationTest, CallbackObserversGetTheNameText) {
  // Static, so that the lambda can write to it without a capture.
  static std::string seen;
  Observer o([](const char* name, void* sender, int32_t value) {
    seen = std::string(name) + ":" + std::to_string(value) + (sender != nullptr ? ":sender" : "");
  }, 9);
  int sender = 0;
  AddObserver(&o, kNotificationNumberOfRowsChanged);
  // The post gives no value, so the registered 9 arrives, and the suffix shows that the sender
  // pointer was passed through.
  PostNotification(kNotificationNumberOfRowsChanged, &sender);
  EXPECT_EQ(seen, "NotificationNumberOfRowsChanged:9:sender");
}

}  // namespace
}  // namespace ui::framework
