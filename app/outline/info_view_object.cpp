#include "app/outline/info_view_object.h"

#include <cstring>

#include "runtime/core/message_numbers.h"

namespace {

constexpr int32_t kBarOffset = 8;  // after the class word, 8-byte aligned
constexpr int32_t kInfoViewSize = 16;

FeedbackBar& Bar(uint32_t self) { return *InfoViewBar(self); }

intptr_t ShowCenterAngle(uint32_t self, MessageArgs a) {
  Bar(self).ShowCenterAngle(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4));
  return 0;
}
intptr_t ShowCenterScale(uint32_t self, MessageArgs a) {
  Bar(self).ShowCenterScale(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Bool(6));
  return 0;
}
intptr_t ShowDoubleAngle(uint32_t self, MessageArgs a) {
  Bar(self).ShowDoubleAngle(a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}
intptr_t ShowNothing(uint32_t self, MessageArgs) {
  Bar(self).ShowNothing();
  return 0;
}
intptr_t ShowPosition(uint32_t self, MessageArgs a) {
  Bar(self).ShowPosition(a.Int(0), a.Int(1));
  return 0;
}
intptr_t ShowPositionDist(uint32_t self, MessageArgs a) {
  Bar(self).ShowPositionDist(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
  return 0;
}
intptr_t ShowPositionDistAngle(uint32_t self, MessageArgs a) {
  Bar(self).ShowPositionDistAngle(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
  return 0;
}
intptr_t ShowPositionSize(uint32_t self, MessageArgs a) {
  Bar(self).ShowPositionSize(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
  return 0;
}
intptr_t StoreSelInfo(uint32_t self, MessageArgs a) {
  Bar(self).StoreSelectionInfo(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}
intptr_t ShowBar(uint32_t self, MessageArgs a) {
  Bar(self).Show(a.Bool(0));
  return 0;
}

intptr_t Receiver(uint32_t self, MessageArgs a) {
  InfoReceiver(self, a.Obj(0), a.Obj(1));
  return 0;
}

}  // namespace

void InfoReceiver(ObjRef info_view, ObjRef fact_name, ObjRef tool) {
  if (tool == kNullObject) return;
  Send(tool, kMsgToolInfoFeedback, info_view, fact_name);
}

ObjRef NewInfoViewObject(FeedbackBar* bar) {
  const ObjRef view = ObjectNew(kClassInfoView);
  SetHandleSize(view, kInfoViewSize);
  std::memcpy(HandleData(view) + kBarOffset, &bar, sizeof bar);
  return view;
}

FeedbackBar* InfoViewBar(ObjRef view) {
  FeedbackBar* bar = nullptr;
  std::memcpy(&bar, HandleData(view) + kBarOffset, sizeof bar);
  return bar;
}

void InstallInfoViewMethods() {
  DefineMethod(kClassInfoView, kMsgTIShowCenterAngle, ShowCenterAngle);
  DefineMethod(kClassInfoView, kMsgTIShowCenterScale, ShowCenterScale);
  DefineMethod(kClassInfoView, kMsgTIShowDoubleAngle, ShowDoubleAngle);
  DefineMethod(kClassInfoView, kMsgTIShowNothing, ShowNothing);
  DefineMethod(kClassInfoView, kMsgTIShowPosition, ShowPosition);
  DefineMethod(kClassInfoView, kMsgTIShowPositionDist, ShowPositionDist);
  DefineMethod(kClassInfoView, kMsgTIShowPositionDistAngle, ShowPositionDistAngle);
  DefineMethod(kClassInfoView, kMsgTIShowPositionSize, ShowPositionSize);
  DefineMethod(kClassInfoView, kMsgInfoViewStoreSelInfo, StoreSelInfo);
  DefineMethod(kClassInfoView, kMsgInfoViewShow, ShowBar);
  DefineMethod(kClassInfoView, kMsgInfoReceiver, Receiver);
}
