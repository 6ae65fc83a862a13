/*
 * Plays the source side of the XDND drag-and-drop protocol against a window of another program.
 * DropFiles checks that the target takes drops, claims the selection, and sends enter and
 * position; after that the target's replies drive a small state machine that sends either drop or
 * leave. The file names do not travel in those messages: the target asks for the selection, and
 * the answer is written as a property on its own window. One event loop serves both kinds of
 * traffic until the target finishes, refuses or runs out of time.
 */
#include "tests/support/x_drop_source.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>

namespace quill::testing {
namespace {

// Sent in the top byte of the second value of the enter message: 5 << 24 is 0x05000000.
constexpr long kProtocolVersion = 5;

struct Atoms {
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        leave(XInternAtom(d, "XdndLeave", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        copy(XInternAtom(d, "XdndActionCopy", False)),
        uriList(XInternAtom(d, "text/uri-list", False)) {}
  Atom aware, enter, position, status, drop, finished, leave, selection, copy, uriList;
};

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '/';
}

void SendClientMessage(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

// Reads at most one item of the XdndAware property. Its presence decides the answer; the version
// stored in it is not compared.
bool AnnouncesDrops(Display* d, Window w, Atom aware) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, w, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                                        &data) == Success &&
                     data != nullptr && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

// Answers the target's request for the selection with the URI list.
void AnswerSelectionRequest(Display* d, const XSelectionRequestEvent& request, const Atoms& atoms,
                            const std::string& uris) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // A property of None tells the requestor that the conversion was refused. It stays so for any
  // target other than text/uri-list, and a reply is sent either way so that the requestor is not
  // left waiting.
  reply.xselection.property = None;
  if (request.target == atoms.uriList && request.property != None) {
    XChangeProperty(d, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
    reply.xselection.property = request.property;
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

}  // namespace

std::string UriList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    list += "file://";
    // The unsigned type matters for bytes from 0x80 up: 0xC3 becomes %C3, where a negative char
    // would be widened to more digits than the buffer holds. A space, 0x20, becomes %20.
    for (unsigned char c : path) {
      if (IsUnreserved(c)) {
        list += static_cast<char>(c);
      } else {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        list += escaped;
      }
    }
    list += "\r\n";
  }
  return list;
}

bool DropFiles(XScreen& screen, Window target, const std::vector<std::string>& paths, int x, int y, int timeoutMs) {
  Display* d = screen.display();
  if (d == nullptr) return false;
  const Atoms atoms(d);
  if (!AnnouncesDrops(d, target, atoms.aware)) return false;

  // This window is never mapped. It serves as the source's identity in the messages and as the
  // owner of the selection.
  const Window source = XCreateSimpleWindow(d, screen.root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, source, PropertyChangeMask);
  // Ownership is taken before the first message, because the target may ask for the data as soon
  // as it hears of the drag.
  XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
  const std::string uris = UriList(paths);

  // The low bit of the second value is clear, which says that the offered types are all in the
  // message itself, here one type and two empty places.
  SendClientMessage(d, target, atoms.enter, static_cast<long>(source), kProtocolVersion << 24,
                    static_cast<long>(atoms.uriList), None, None);
  // The point is packed with x in the high 16 bits and y in the low ones: (100, 50) gives
  // 0x00640032.
  SendClientMessage(d, target, atoms.position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y,
                    CurrentTime, static_cast<long>(atoms.copy));

  enum class Stage { kAwaitStatus, kAwaitFinished, kDone, kRefused } stage = Stage::kAwaitStatus;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (stage != Stage::kDone && stage != Stage::kRefused && std::chrono::steady_clock::now() < deadline) {
    if (XPending(d) == 0) {
      // The round trip sends what is buffered and collects what the server already has for us;
      // only if that brings nothing does the loop pause for 5 ms, which also lets it notice the
      // deadline.
      XSync(d, False);
      if (XPending(d) == 0) {
        timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
        continue;
      }
    }
    XEvent e;
    XNextEvent(d, &e);
    // Requests are answered at every stage, since a target may look at the data before it accepts
    // as well as after the drop.
    if (e.type == SelectionRequest) {
      AnswerSelectionRequest(d, e.xselectionrequest, atoms, uris);
    } else if (e.type == ClientMessage && e.xclient.message_type == atoms.status && stage == Stage::kAwaitStatus) {
      // Bit 0 of the second value says whether the target would accept a drop here. Once the drop
      // is sent the stage has moved on, so later status messages cannot trigger a second one.
      if ((e.xclient.data.l[1] & 1) == 0) {
        SendClientMessage(d, target, atoms.leave, static_cast<long>(source), 0, 0, 0, 0);
        stage = Stage::kRefused;
      } else {
        SendClientMessage(d, target, atoms.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
        stage = Stage::kAwaitFinished;
      }
    } else if (e.type == ClientMessage && e.xclient.message_type == atoms.finished) {
      stage = Stage::kDone;
    }
  }
  // The target may still read the selection after saying it finished; answer what is queued.
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionRequest) AnswerSelectionRequest(d, e.xselectionrequest, atoms, uris);
  }
  // Destroying the window also gives up the selection, so this must come after the last request
  // has been answered.
  XDestroyWindow(d, source);
  XFlush(d);
  return stage == Stage::kDone;
}

}  // namespace quill::testing
