// The feedback bar as the object tools talk to (class InfoView): the TIShow messages and
// InfoViewStoreSelInfo sent to it reach its FeedbackBar. The object holds the bar's address
// in a pointer-sized field.
#pragma once

#include "app/outline/feedback_bar.h"
#include "runtime/core/object.h"

// A new InfoView object for the bar (count 0; the bar must outlive it).
ObjRef NewInfoViewObject(FeedbackBar* bar);
FeedbackBar* InfoViewBar(ObjRef info_view);
// The bar's receiver of the track facts: the tool (when there is one) is asked for its
// feedback under the fact's name.
void InfoReceiver(ObjRef info_view, ObjRef fact_name, ObjRef tool);
void InstallInfoViewMethods();
