// The feedback bar as the object tools talk to (class InfoView): the TIShow messages and
// InfoViewStoreSelInfo sent to it reach its FeedbackBar. The object holds the bar's address
// in a pointer-sized field.
#pragma once

#include "app/outline/feedback_bar.h"
#include "runtime/core/object.h"

// A new InfoView object for the bar (count 0; the bar must outlive it).
ObjRef NewInfoViewObject(FeedbackBar* bar);
FeedbackBar* InfoViewBar(ObjRef info_view);
void InstallInfoViewMethods();
