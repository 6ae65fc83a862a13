// The feedback bar as a view of the framework (class InfoView): the TIShow messages and
// InfoViewStoreSelInfo sent to it reach its FeedbackBar, and drawing the view paints the bar
// onto its window's canvas. The view holds the bar's address in a pointer-sized field after
// the view's own fields.
#pragma once

#include "app/outline/feedback_bar.h"
#include "runtime/core/object.h"
#include "winapi/win_types.h"

// A new InfoView for the bar (count 1, no frame; the bar must outlive it).
ObjRef NewInfoViewObject(FeedbackBar* bar);
FeedbackBar* InfoViewBar(ObjRef info_view);
// Paints the bar onto the device context, its top-left corner at the context's origin.
void PaintFeedbackBar(FeedbackBar& bar, HDC dc, int width);
// The bar's receiver of the track facts: the tool (when there is one) is asked for its
// feedback under the fact's name.
void InfoReceiver(ObjRef info_view, ObjRef fact_name, ObjRef tool);
void InstallInfoViewMethods();
