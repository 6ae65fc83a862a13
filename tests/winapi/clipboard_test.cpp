/*
 * Drives the clipboard calls against the headless backend and checks both what windows see and
 * what the backend's system clipboard holds. The shared fixture builds global memory blocks, reads
 * them back as text and performs a whole copy as a given window. A copy runs open, empty, set,
 * close in that order, and from then on its data handle belongs to the clipboard. Several tests
 * change the backend's text directly, standing for another program, and check that the window side
 * follows.
 */
#include <cstring>
#include <string>

#include "winapi/backend/backend.h"
#include "winapi/clipboard.h"
#include "winapi/gdi.h"
#include "winapi/memory_stream.h"
#include "winapi_test_support.h"

namespace {

using winapi_test::WinapiTest;

class Clipboard : public WinapiTest {
 protected:
  // Returns a block that the caller owns until SetClipboardData accepts it. Movable memory has no
  // fixed address, so the bytes are copied between a lock and an unlock.
  HGLOBAL Block(const void* bytes, std::size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
  }
  // The terminator is part of the block, and each UTF-16 unit takes two bytes. A five-unit text
  // therefore gives a block of 12 bytes.
  HGLOBAL Wide(std::u16string text) {
    text.push_back(0);
    return Block(text.data(), text.size() * 2);
  }
  // Reads as many units as the block holds and then cuts at the first null. The length comes from
  // GlobalSize, so a text without a terminator is returned whole rather than read past its end.
  std::u16string WideIn(HANDLE h) {
    std::u16string text(static_cast<const char16_t*>(GlobalLock(h)), GlobalSize(h) / 2);
    GlobalUnlock(h);
    return text.substr(0, text.find(u'\0'));
  }
  std::string NarrowIn(HANDLE h) {
    std::string text(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    return text.substr(0, text.find('\0'));
  }
  // Puts one format on the clipboard as `owner`, the way a program copies.
  void Copy(HWND owner, UINT format, HANDLE data) {
    // EmptyClipboard makes the window that opened the clipboard its owner, so it has to come
    // between opening and setting. A failed ASSERT leaves this helper only, and the calling test
    // goes on.
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_EQ(SetClipboardData(format, data), data);
    ASSERT_TRUE(CloseClipboard());
  }
  winapi::backend::Backend& outside() { return winapi::backend::Current(); }
};

TEST_F(Clipboard, UnicodeTextReachesTheSystemClipboardAndIsOfferedAsNarrowText) {
  HWND w = Make("w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  // The last character lies outside the basic plane: two units in UTF-16 and four bytes in UTF-8.
  // A conversion that worked unit by unit would fail the next check.
  Copy(w, CF_UNICODETEXT, Wide(u"Ä€x\U0001D11E"));
  EXPECT_EQ(outside().ClipboardText(), "Ä€x\U0001D11E");
  EXPECT_EQ(GetClipboardOwner(), w);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // One format was set and the other is derived from it, yet both are counted.
  EXPECT_EQ(CountClipboardFormats(), 2);

  ASSERT_TRUE(OpenClipboard(nullptr));
  // Enumeration starts from 0, takes each result as the next argument and ends when it returns 0.
  // The format that was set comes before the derived one.
  EXPECT_EQ(EnumClipboardFormats(0), CF_UNICODETEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
  EXPECT_EQ(NarrowIn(GetClipboardData(CF_TEXT)), "Ä€x\U0001D11E");
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
  EXPECT_TRUE(CloseClipboard());

  // Narrow text is UTF-8 and is offered as UTF-16; a broken sequence becomes U+FFFD.
  const char narrow[] = "a\xC3(b";
  // The byte C3 announces a two-byte character, but the parenthesis after it cannot continue one.
  // Only C3 is replaced, and the parenthesis survives as a character of its own.
  Copy(w, CF_TEXT, Block(narrow, sizeof narrow));
  EXPECT_EQ(outside().ClipboardText(), "a\xEF\xBF\xBD(b");
  ASSERT_TRUE(OpenClipboard(w));
  EXPECT_EQ(WideIn(GetClipboardData(CF_UNICODETEXT)), u"a\uFFFD(b");
  CloseClipboard();
}

TEST_F(Clipboard, TextOfAnotherProgramReplacesTheContentsBounded) {
  HWND w = Make("w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 40);
  Copy(w, CF_DIB, dib);
  EXPECT_EQ(outside().ClipboardText(), "");  // no text of ours: other programs see none

  outside().SetClipboardText("héllo");
  // Nothing has announced the outside change yet, so this query has to notice it by itself and
  // drop the old contents.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GlobalSize(dib), 0u) << "the replaced data is freed";
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  ASSERT_TRUE(OpenClipboard(w));
  EXPECT_EQ(WideIn(GetClipboardData(CF_UNICODETEXT)), u"héllo");
  CloseClipboard();

  // Text beyond the limit is cut there, never inside a character.
  std::string huge(winapi::detail::kOutsideTextLimit - 1, 'a');
  // The two bytes of é sit on either side of the limit. With a limit of 10 there would be nine
  // letters, é would be dropped whole, and nine units plus the terminator would make 20 bytes.
  huge += "é tail";
  outside().SetClipboardText(huge);
  ASSERT_TRUE(OpenClipboard(w));
  EXPECT_EQ(GlobalSize(GetClipboardData(CF_UNICODETEXT)), winapi::detail::kOutsideTextLimit * 2)
      << "the limit less the cut character, plus the terminator";
  CloseClipboard();
}

TEST_F(Clipboard, DataBelongsToTheClipboardUntilReplacedOrEmptied) {
  HWND a = Make("a", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND b = Make("b", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 8);
  HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 16);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  ASSERT_TRUE(OpenClipboard(a));
  ASSERT_TRUE(EmptyClipboard());
  SetClipboardData(CF_DIB, first);
  SetClipboardData(CF_BITMAP, bitmap);
  // Setting a format again frees its earlier data but keeps its place in the order, so CF_DIB
  // still comes before CF_BITMAP.
  SetClipboardData(CF_DIB, second);
  EXPECT_EQ(GlobalSize(first), 0u);
  EXPECT_EQ(GetClipboardData(CF_DIB), second);
  EXPECT_EQ(EnumClipboardFormats(0), CF_DIB) << "formats keep the order they were first set in";
  EXPECT_EQ(EnumClipboardFormats(CF_DIB), CF_BITMAP);
  CloseClipboard();
  EXPECT_EQ(GlobalSize(second), 16u);

  // Another window empties it: the old owner hears of it and the data is freed.
  ASSERT_TRUE(OpenClipboard(b));
  ASSERT_TRUE(EmptyClipboard());
  CloseClipboard();
  // The count covers the whole test: when a emptied the clipboard earlier there was no owner to
  // tell, so the one message comes from b's EmptyClipboard.
  EXPECT_EQ(rec().Count("a", WM_DESTROYCLIPBOARD), 1);
  EXPECT_EQ(GetClipboardOwner(), b);
  EXPECT_EQ(GlobalSize(second), 0u);
  // A bitmap is a GDI object and not a global block, so GetObjectW is used to find out whether it
  // still exists.
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), 0) << "the bitmap was deleted";
  EXPECT_EQ(CountClipboardFormats(), 0);

  DestroyWindow(b);
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(Clipboard, OnlyTheOpenerWorksWithTheClipboard) {
  HWND a = Make("a", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND b = Make("b", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  // No call below accepts this block, so it stays the test's own and is freed at the end.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_EQ(SetClipboardData(CF_DIB, block), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(EnumClipboardFormats(0), 0u);

  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_TRUE(OpenClipboard(a)) << "the opener may open it again";
  EXPECT_FALSE(OpenClipboard(b));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetClipboardData(CF_DIB, nullptr), nullptr) << "no delayed rendering";
  // Opening twice from the same window does not nest: this single close is enough for b to get in.
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(b));
  EXPECT_TRUE(CloseClipboard());
  GlobalFree(block);
}

TEST_F(Clipboard, RegisteredFormatsAreNamedAndTheirNamesCopiedBounded) {
  const UINT eps = RegisterClipboardFormatA("Encapsulated PostScript");
  EXPECT_GE(eps, 0xC000u);
  // Names match without regard to case, and the narrow and wide functions share one set of
  // registrations.
  EXPECT_EQ(RegisterClipboardFormatW(u"encapsulated postscript"), eps);
  const UINT other = RegisterClipboardFormatA("Écrit");
  EXPECT_NE(other, eps);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);

  char narrow[64];
  EXPECT_EQ(GetClipboardFormatNameA(eps, narrow, sizeof narrow), 23);
  EXPECT_STREQ(narrow, "Encapsulated PostScript");
  struct Case {
    int count;
    const char* expected;
  };
  // The count includes the terminator, so 5 leaves room for four characters and 1 for none. The
  // byte at index count is the first one outside the buffer and must keep its 'x'.
  for (const Case& c : {Case{5, "Enca"}, Case{1, ""}}) {
    std::memset(narrow, 'x', sizeof narrow);
    EXPECT_EQ(GetClipboardFormatNameA(eps, narrow, c.count), static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(narrow, c.expected);
    EXPECT_EQ(narrow[c.count], 'x') << "nothing written past the buffer";
  }
  EXPECT_EQ(GetClipboardFormatNameA(other, narrow, 2), 0) << "É takes two bytes: not split";
  EXPECT_STREQ(narrow, "");
  char16_t wide[4];
  // In UTF-16 É is a single unit, so four units hold three characters and the terminator.
  EXPECT_EQ(GetClipboardFormatNameW(other, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide), u"Écr");
  EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, wide, 4), 0);
  EXPECT_EQ(GetClipboardFormatNameW(0xC000 + 500, wide, 4), 0);

  HWND w = Make("w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  Copy(w, eps, GlobalAlloc(GMEM_MOVEABLE, 10));
  EXPECT_TRUE(IsClipboardFormatAvailable(eps));
  EXPECT_FALSE(IsClipboardFormatAvailable(other));
}

TEST_F(Clipboard, ViewersHearOfEveryChangeAndMendTheChain) {
  HWND a = Make("a", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND b = Make("b", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  // Each viewer passes notices on to the viewer it replaced, as a viewer should.
  std::map<HWND, HWND> next;
  // An unknown window gets a null link from the map, so a notice stops at a viewer whose link has
  // not been stored yet.
  rec().anyWindow[WM_DRAWCLIPBOARD] = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (next[h] != nullptr) SendMessageW(next[h], m, wp, lp);
    return 0;
  };
  // wParam is the window that leaves and lParam the one after it. The viewer linked to the leaving
  // window takes over its link; other viewers pass the message along.
  rec().anyWindow[WM_CHANGECBCHAIN] = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (reinterpret_cast<HWND>(wp) == next[h]) next[h] = reinterpret_cast<HWND>(lp);
    else if (next[h] != nullptr) SendMessageW(next[h], m, wp, lp);
    return 0;
  };
  const std::vector<UINT> chain{WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN};

  // A new viewer hears at once, before it knows the viewer it follows.
  next[a] = SetClipboardViewer(a);
  next[b] = SetClipboardViewer(b);
  EXPECT_EQ(next[a], nullptr);
  EXPECT_EQ(next[b], a);
  EXPECT_EQ(GetClipboardViewer(), b);
  // The notice to b arrives inside SetClipboardViewer, while next[b] is still null, so it is not
  // passed on and a appears just once.
  EXPECT_EQ(rec().Sequence(chain), (std::vector<std::string>{"a:WM_DRAWCLIPBOARD", "b:WM_DRAWCLIPBOARD"}));

  rec().Clear();
  ASSERT_TRUE(OpenClipboard(a));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(rec().Sequence(chain).empty()) << "opening without a change tells nobody";
  Copy(a, CF_DIB, GlobalAlloc(GMEM_MOVEABLE, 4));
  EXPECT_EQ(rec().Sequence(chain), (std::vector<std::string>{"b:WM_DRAWCLIPBOARD", "a:WM_DRAWCLIPBOARD"}));

  // Another program's text: told once, whether or not a query saw it first.
  rec().Clear();
  outside().SetClipboardText("from elsewhere");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  winapi::detail::OutsideClipboardChanged();
  winapi::detail::OutsideClipboardChanged();
  EXPECT_EQ(rec().Sequence(chain), (std::vector<std::string>{"b:WM_DRAWCLIPBOARD", "a:WM_DRAWCLIPBOARD"}));

  // a leaves from behind b: b hears and now links to nothing; b leaves from the front silently.
  rec().Clear();
  // Only the front viewer b is told. Its link is a, so it takes a's own link, which is null.
  EXPECT_TRUE(ChangeClipboardChain(a, next[a]));
  EXPECT_EQ(next[b], nullptr);
  EXPECT_TRUE(ChangeClipboardChain(b, next[b]));
  EXPECT_EQ(GetClipboardViewer(), nullptr);
  EXPECT_EQ(rec().Sequence(chain), (std::vector<std::string>{"b:WM_CHANGECBCHAIN"}));
  // With the chain empty, a further change reaches no viewer.
  Copy(a, CF_DIB, GlobalAlloc(GMEM_MOVEABLE, 4));
  EXPECT_EQ(rec().Count("b", WM_DRAWCLIPBOARD), 0);
}

}  // namespace
