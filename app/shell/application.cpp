#include "app/shell/application.h"

#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/preferences/preferences.h"
#include "app/shell/app_commands.h"
#include "app/shell/open_files.h"
#include "app/shell/preference_services.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/tool_globals.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"

namespace app::shell {
namespace {

namespace fw = ui::framework;
namespace facts = app::facts;

struct ApplicationState {
  ObjRef frame = kNullObject;  // freed with Free
  ObjRef menu = kNullObject;   // retained
};

ApplicationState& State() {
  static ApplicationState state;
  return state;
}

// The framework's own method of a message, for the overrides that run it after their part.
intptr_t Inherited(ObjRef self, MessageId message, MessageArgs args = {}) {
  const Method method = LookupMethod(kClassMApp, message);
  return method != nullptr ? method(self, args) : 0;
}

intptr_t OpenFileMethod(uint32_t, MessageArgs args) {
  if (const MFile* file = args.Ptr<MFile>(0)) OpenFiles({MFileGetPathname(*file)});
  return 0;
}

intptr_t NewMethod(uint32_t, MessageArgs) { return NewQKApp(); }

// The end of the run: the preferences are written (failures stay silent), then the
// framework's own clean-up.
intptr_t ExitCleanupMethod(uint32_t self, MessageArgs args) {
  app::preferences::WritePreferences(PreferencesFolder());
  return Inherited(self, kMsgMAppExitCleanup, args);
}

// Posts a fact the window framework names by its text.
void PostNamedFact(std::string_view name) {
  const ObjRef key = MakeName(name);
  WithCleanupOnFailure([&] { facts::PostAppFact(key, kNullObject); }, [&] { Release(key); });
  Release(key);
}

void PostDictChangedFact(ObjRef changed) { facts::PostAppFact(facts::FactName(facts::Fact::kDictChanged), changed); }

}  // namespace

ObjRef NewQKApp() {
  ApplicationState& s = State();
  const ObjRef app = Retain(fw::NewFrameworkObject(kClassQKApp));
  fw::SetTheApp(app);
  WithCleanupOnFailure(
      [&] {
        facts::AttachApplicationBlackBoards(app);
        facts::SetFactApplication(app);
        SetApplicationObject(app);
        fw::SetApplicationFactService(PostNamedFact);
        SetDictChangedPoster(PostDictChangedFact);
        SetCommandPerformedNotice([] { SetUndoFreeingOffered(true); });
        fw::RegisterWindowClasses(nullptr);
        s.frame = fw::NewMWindow(kClassQKMainWindow, 0);  // freed with Free: windows list themselves
        fw::SetMainFrameObject(s.frame);
        Send(s.frame, kMsgMWinOrderFront);
        Send(app, kMsgMAppSetAutoUpdate, 1);
        // The menu bar's class-level New builds it from menu resource 1; without that
        // resource the bar is empty and the program runs on without menus.
        s.menu = Retain(static_cast<ObjRef>(SendToClass(kClassQKMenu, kMsgNew)));
        Send(app, kMsgMAppSetMenu, s.menu);
        Send(s.menu, kMsgMMenuUpdate);
      },
      [&] { FreeApplication(app); });
  return app;
}

void FreeApplication(ObjRef app) {
  ApplicationState& s = State();
  if (app != kNullObject && fw::TheApp() == app) {
    if (fw::MenuBar() != kNullObject) Send(app, kMsgMAppSetMenu, kNullObject);
    fw::SetTheApp(kNullObject);
  }
  ReleaseAndClear(&s.menu);
  if (s.frame != kNullObject) {
    fw::SetMainFrameObject(kNullObject);
    FreeAndClear(&s.frame);
  }
  if (app != kNullObject) {
    fw::SetApplicationFactService({});
    SetDictChangedPoster(nullptr);
    SetCommandPerformedNotice(nullptr);
    SetApplicationObject(kNullObject);
    if (facts::FactApplication() == app) facts::SetFactApplication(kNullObject);
    if (HandleSize(app) >= facts::kZeruAppSize) facts::DetachApplicationBlackBoards(app);
  }
  Release(app);
}

ObjRef MainFrameObject() { return State().frame; }
ObjRef MenuBarObject() { return State().menu; }

void InstallApplicationClasses() {
  fw::SetFrameworkInstanceSize(kClassZeruApp, facts::kZeruAppSize);
  facts::InstallApplicationFactMethods();
  SetClassInitializer(kClassQKFacts, [](ClassId) { facts::MakeFactNames(); });
  InstallApplicationCommands();
  DefineMethod(kClassZeruApp, kMsgMAppDefaultCursor,
               [](uint32_t, MessageArgs) -> intptr_t { return ui::framework::ArrowCursor(); });
  DefineMethod(kClassQKApp, kMsgNew, NewMethod);
  DefineMethod(kClassQKApp, kMsgMAppOpenFile, OpenFileMethod);
  DefineMethod(kClassQKApp, kMsgMAppExitCleanup, ExitCleanupMethod);
}

}  // namespace app::shell
