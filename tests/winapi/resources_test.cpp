// Resources compiled from tests/winapi/resources/test.qres, their loaders and the template
// readers; and the resource compiler's refusals.
#include "winapi/resources.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "winapi/gdi.h"
#include "winapi/resource_module.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

using winapi::resources::FindResourceData;

// Checks embedded resources from both ends: what a running program gets back from them, and what
// the resource compiler refuses to build. Most tests fetch a resource by name and type, then
// compare its raw bytes, pass them with their size to a template parser, or load them through the
// Win32 call for that kind. Lookups depend on process-wide module registration, and one test adds
// two modules of its own. The damage test feeds altered copies to the parsers, and the last test
// runs the compiler as a child process on scripts in a temporary folder.
class Resources : public WinapiTest {};

// Turns a lookup into a string that can be compared. The size is passed on, so embedded zero bytes
// survive, and a failed lookup gives the text "<missing>", which sets it apart from a resource
// that is present but empty.
std::string Bytes(LPCWSTR name, LPCWSTR type) {
  std::size_t size = 0;
  const BYTE* data = FindResourceData(name, type, &size);
  return data == nullptr ? std::string("<missing>") : std::string(reinterpret_cast<const char*>(data), size);
}

TEST_F(Resources, FindLoadLockAndSizeByNumberNameAndCase) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"STR");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(FindResourceW(nullptr, u"#105", u"str"), r);  // "#n" is the number; types ignore case
  EXPECT_EQ(FindResourceA(nullptr, "#105", "Str"), r);
  HGLOBAL g = LoadResource(nullptr, r);
  const auto* data = static_cast<const char*>(LockResource(g));
  ASSERT_NE(data, nullptr);
  // The length 22 is spelled out because the literal holds zeros that would otherwise end it
  // early: 6 bytes for Arial, 9 for IconFont, 6 for café (its é takes two bytes in UTF-8), each
  // with its zero, and one more zero that closes the list.
  EXPECT_EQ(std::string(data, SizeofResource(nullptr, r)), std::string("Arial\0IconFont\0caf\xC3\xA9\0\0", 22));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(106), u"STR"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // Null handles are answered with size 0 and a null pointer, so the result of a failed find can
  // be passed on without a crash.
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

// Two modules registered here, searched as the loaders search: numbers and texts never stand
// for each other (a text "7" is not the number 7), texts match whatever their case, the first
// entry of a module holding one name twice answers, and an earlier module answers before a
// later one.
TEST_F(Resources, LookupsFindTheFirstEntryOfTheFirstModuleByNumberOrFoldedText) {
  // Each entry below points at its own single letter, so the byte returned tells which entry
  // answered. The letters d and f belong to entries hidden by an earlier match, and no case
  // expects them.
  static const unsigned char kBytes[] = "abcdefg";
  // The fields are type text, type number, name text, name number, data and size. A null text
  // means that the number beside it counts, as in the first row (name 7) and the last (type 4242).
  static const winapi::resources::Entry kFirst[] = {
      {u"LookupKind", 0, nullptr, 7, kBytes + 0, 1},
      {u"LookupKind", 0, u"7", 0, kBytes + 1, 1},
      {u"LookupKind", 0, u"Twice", 0, kBytes + 2, 1},
      {u"LOOKUPKIND", 0, u"TWICE", 0, kBytes + 3, 1},
      {nullptr, 4242, u"Numbered", 0, kBytes + 4, 1},
  };
  static const winapi::resources::Entry kSecond[] = {
      {u"LookupKind", 0, nullptr, 7, kBytes + 5, 1},
      {u"LookupKind", 0, u"OnlyLater", 0, kBytes + 6, 1},
  };
  static const winapi::resources::Module kFirstModule = {"lookup first", kFirst, std::size(kFirst)};
  static const winapi::resources::Module kSecondModule = {"lookup second", kSecond, std::size(kSecond)};
  // The static initializer runs once per process, so repeating the test does not register the
  // modules again. The order of the two calls matters: it makes the name 7 answer "a" from the
  // first module and not "f" from the second. The tables are static too, so their addresses stay
  // valid after the test returns.
  static const bool registered = [] {
    winapi::resources::RegisterModule(&kFirstModule);
    winapi::resources::RegisterModule(&kSecondModule);
    return true;
  }();
  ASSERT_TRUE(registered);
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    std::string found;
  };
  // The "#" decides between number and text, for names and types alike: "#7" finds the numbered
  // entry "a", while plain "7" finds the text entry "b". In the same way type "#4242" finds "e",
  // but type "4242" finds nothing.
  const Case cases[] = {
      {MAKEINTRESOURCEW(7), u"lookupkind", "a"},
      {u"#7", u"LookupKind", "a"},
      {u"7", u"LookupKind", "b"},
      {u"twice", u"lookupKIND", "c"},
      {u"Numbered", MAKEINTRESOURCEW(4242), "e"},
      {u"Numbered", u"#4242", "e"},
      {u"Numbered", u"4242", "<missing>"},
      {u"onlylater", u"LookupKind", "g"},
      {u"Missing", u"LookupKind", "<missing>"},
      {MAKEINTRESOURCEW(8), u"LookupKind", "<missing>"},
  };
  for (const Case& c : cases) {
    const std::string found = Bytes(c.name, c.type);
    // A numeric name is a small integer stored in a pointer and must not be read as a string, so
    // the failure message prints it as "#7". A text name is narrowed unit by unit, which is enough
    // for the ASCII names used here.
    EXPECT_EQ(found, c.found) << (IS_INTRESOURCE(c.name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(c.name))
                                                         : std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
  }
}

TEST_F(Resources, ListsCataloguesAndCustomData) {
  EXPECT_EQ(Bytes(u"popup_sizes", u"list"), "Small\r\nLarge\r\n");
  // Catalogue tables are ".strings" text in UTF-16LE with the byte-order mark.
  const std::u16string expected =
      u"\uFEFF\"Open\" = \"Open\u2026\";\n\"Clef\" = \"\U0001D11E\";\n\"Quote \\\"q\\\"\" = \"a\\\\b\\tc\";\n";
  // The size counts UTF-16 units, so it is doubled to get bytes. The clef lies outside the basic
  // plane and already counts as two units, a surrogate pair.
  EXPECT_EQ(Bytes(u"Localizable", u"strings"),
            std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));
  const std::u16string help = u"\uFEFF/* help texts */\n\"Zoom\" = \"Zoom in or out\";\n\"Caf\u00e9\" = \"Coffee\";\n";
  EXPECT_EQ(Bytes(u"HELP", u"strings"), std::string(reinterpret_cast<const char*>(help.data()), help.size() * 2));
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(128), u"TPal"), std::string("\x00\x02\x00\x0E\xFF\xFF\x01\x02\x03\x04Pen\x00", 14));
  const std::string wave = Bytes(MAKEINTRESOURCEW(1), u"WAVE");
  EXPECT_EQ(wave.size(), 52u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  // The check starts at index 1 because a PNG signature begins with a non-text byte before the
  // letters.
  EXPECT_EQ(Bytes(u"Swatch", u"PNG").substr(1, 3), "PNG");
}

TEST_F(Resources, AcceleratorsLoadAndTranslateKeysToCommands) {
  // Entries of flags, key, command and padding; the last one flagged 0x80.
  EXPECT_EQ(Bytes(u"ACCEL", RT_ACCELERATOR),
            std::string("\x09\x00N\x00\x0A\x00\x00\x00"
                        "\x0D\x00S\x00\x32\x00\x00\x00"
                        "\x09\x00\x28\x00\x10\x01\x00\x00"
                        "\x99\x00\xBB\x00\x44\x02\x00\x00",
                        32));
  HACCEL table = LoadAcceleratorsW(nullptr, u"ACCEL");
  ASSERT_NE(table, nullptr);

  HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  winapi::headless::RunUntilIdle();
  // Drops the messages recorded while the window was created, so that the count below covers only
  // what the keys cause.
  rec().Clear();
  // Ctrl and Alt go down and are not released, so both the plus key and N arrive with the two
  // modifiers held.
  winapi::headless::KeyDown(VK_CONTROL);
  winapi::headless::KeyDown(VK_MENU);
  winapi::headless::KeyDown(VK_OEM_PLUS);
  winapi::headless::KeyDown('N');  // Ctrl+Alt+N is not in the table
  MSG msg;
  int commands = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A translated key has already become a WM_COMMAND, so the loop skips TranslateMessage and
    // DispatchMessageW for it. Otherwise the window would also receive it as an ordinary key.
    if (TranslateAcceleratorW(w, table, &msg)) {
      ++commands;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(commands, 1);
  ASSERT_EQ(rec().Count("w", WM_COMMAND), 1);
  for (const auto& s : rec().All()) {
    if (s.message == WM_COMMAND) {
      // The low word is the command of the table entry that matched. The high word 1 marks an
      // accelerator, where a menu choice would give 0, and the zero lParam below says that no
      // control sent it.
      EXPECT_EQ(s.wParam, MAKEWPARAM(580, 1));
      EXPECT_EQ(s.lParam, 0);
    }
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_EQ(LoadAcceleratorsW(nullptr, u"NOPE"), nullptr);
}

TEST_F(Resources, MenuTemplateReadsAsATree) {
  std::size_t size = 0;
  const BYTE* data = FindResourceData(MAKEINTRESOURCEW(110), RT_MENU, &size);
  ASSERT_NE(data, nullptr);
  auto menu = winapi::resources::ParseMenuTemplate(data, size);
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->size(), 4u);
  // The ampersand that marks the mnemonic stays in the parsed text.
  EXPECT_EQ((*menu)[0].text, u"Cu&t");
  EXPECT_EQ((*menu)[0].id, 40000);
  EXPECT_EQ((*menu)[1].flags, 0x0001);  // grayed
  EXPECT_EQ((*menu)[2].flags, 0x0800);  // separator
  ASSERT_EQ((*menu)[3].children.size(), 1u);
  EXPECT_EQ((*menu)[3].children[0].id, 40003);
  EXPECT_EQ((*menu)[3].children[0].flags, 0x0008);  // checked
  // Every shorter prefix of the template is refused, never read past its end.
  for (std::size_t n = 0; n < size; ++n) EXPECT_FALSE(winapi::resources::ParseMenuTemplate(data, n).has_value()) << n;
}

TEST_F(Resources, DialogTemplateReadsItsItems) {
  std::size_t size = 0;
  const BYTE* data = FindResourceData(MAKEINTRESOURCEW(500), RT_DIALOG, &size);
  ASSERT_NE(data, nullptr);
  auto dialog = winapi::resources::ParseDialogTemplate(data, size);
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->cx, 140);
  EXPECT_EQ(dialog->cy, 30);
  EXPECT_EQ(dialog->title, u"Search");
  EXPECT_EQ(dialog->pointSize, 8);
  EXPECT_EQ(dialog->faceName, u"MS Shell Dlg");
  // Only the named bits are compared, so other style bits in the template do not matter. The edit
  // item's style is checked the same way.
  EXPECT_EQ(dialog->style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  ASSERT_EQ(dialog->items.size(), 2u);
  const auto& edit = dialog->items[0];
  EXPECT_EQ(edit.className, u"EDIT");
  EXPECT_EQ(edit.id, 1);
  EXPECT_EQ(edit.x, 4);
  EXPECT_EQ(edit.y, 5);
  EXPECT_EQ(edit.cx, 122);
  EXPECT_EQ(edit.cy, 13);
  EXPECT_EQ(edit.exStyle, WS_EX_CLIENTEDGE);
  EXPECT_EQ(edit.style & (WS_CHILD | WS_TABSTOP), WS_CHILD | WS_TABSTOP);
  EXPECT_EQ(dialog->items[1].text, u"Go");
  // Counting from 0 includes the empty template. Since even the prefix one byte short is refused,
  // the parser needs the template's last byte.
  for (std::size_t n = 0; n < size; ++n) EXPECT_FALSE(winapi::resources::ParseDialogTemplate(data, n).has_value()) << n;
}

// Damaged templates (bytes changed at random, a fixed seed) are read or refused, never read
// past their end; the sanitizers watch every read.
TEST_F(Resources, DamagedTemplatesAreReadSafely) {
  std::size_t dialogSize = 0;
  std::size_t menuSize = 0;
  const BYTE* dialog = FindResourceData(MAKEINTRESOURCEW(500), RT_DIALOG, &dialogSize);
  const BYTE* menu = FindResourceData(MAKEINTRESOURCEW(110), RT_MENU, &menuSize);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(menu, nullptr);
  std::uint32_t seed = 12345;
  // A small linear congruential generator whose 32-bit arithmetic wraps, so each run damages the
  // same bytes. The low bits of such a generator repeat quickly (the lowest simply alternates), so
  // the shift drops eight of them.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 2000; ++round) {
    // Each round starts from fresh copies, so damage does not build up and the resource data
    // itself stays untouched.
    std::vector<BYTE> d(dialog, dialog + dialogSize);
    std::vector<BYTE> m(menu, menu + menuSize);
    for (int k = 0; k < 4; ++k) {
      // The right side of an assignment is evaluated first since C++17, so the new byte is drawn
      // before its index and the sequence is fixed.
      d[next() % d.size()] = static_cast<BYTE>(next());
      m[next() % m.size()] = static_cast<BYTE>(next());
    }
    // Adding one lets the cut equal the full size, so some rounds can keep the whole damaged
    // template and others can leave nothing at all.
    const std::size_t dialogCut = next() % (d.size() + 1);
    const std::size_t menuCut = next() % (m.size() + 1);
    // The shortened bytes get an allocation of their own. Had the parser been given the longer
    // buffer with a smaller size, a read just past the cut would still hit valid memory and go
    // unnoticed.
    std::vector<BYTE> dc(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(dialogCut));
    std::vector<BYTE> mc(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(menuCut));
    auto parsedDialog = winapi::resources::ParseDialogTemplate(dc.data(), dc.size());
    auto parsedMenu = winapi::resources::ParseMenuTemplate(mc.data(), mc.size());
    if (parsedDialog) {
      // Ties the number of items to the bytes supplied, so a damaged count cannot inflate the
      // result: 100 bytes allow at most 100 / 24 + 1 = 5 items.
      EXPECT_LE(parsedDialog->items.size(), dc.size() / 24 + 1);
    }
    if (parsedMenu) {
      EXPECT_LE(parsedMenu->size(), mc.size() / 4);  // every item takes at least 4 bytes
    }
  }
}

TEST_F(Resources, PicturesLoadAsBitmapsIconsAndCursors) {
  HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(2000));
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // GetPixel reads through a device context, so the bitmap has to be selected into one first.
  SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0, 255));
  // Column 3 held a pixel above and column 4 is outside, so the picture is exactly four pixels
  // wide.
  EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);
  DeleteDC(dc);
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(2001), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR), nullptr);

  HICON icon = static_cast<HICON>(LoadImageW(nullptr, u"aMainIcon", IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  // The narrow call, another letter case and an explicit size still give the same handle as the
  // first load.
  EXPECT_EQ(LoadImageA(nullptr, "amainicon", IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR), icon);  // shared
  EXPECT_TRUE(DestroyIcon(icon));

  HCURSOR pencil = LoadCursorA(nullptr, "Pencil");
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(pencil, nullptr);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(pencil, arrow);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursorW(nullptr, u"NoSuchCursor"), nullptr);

  // The class cursor shows while the mouse is over the client area.
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  SetClassLongPtrW(w, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(pencil));
  // Sets a different cursor first, so the pencil seen at the end can only have come from the mouse
  // move.
  SetCursor(arrow);
  winapi::headless::MoveMouse(w, 10, 10);
  EXPECT_EQ(winapi::headless::Cursor(), pencil);
}

// The compiler refuses bad scripts with the file and line of the fault.
struct BadScript {
  // Null stands for the case that compiles the folder and writes no script.
  const char* text;
  // A part of the expected output, not the whole of it. Cases that include "bad.qres:3:" or the
  // like also pin the reported line.
  const char* message;
};

TEST_F(Resources, CompilerRefusesBadScripts) {
  const BadScript cases[] = {
      {"STR 1 {\n  \"a\"\n  \"\"\n}\n", "bad.qres:3: a STR list cannot hold an empty string"},
      {"\nFROB 1 { }\n", "bad.qres:2: unknown resource kind FROB"},
      {"LIST 1 { \"a\" }\nLIST 1 { \"b\" }\n", "defined twice"},
      {"PNG 1 FILE \"missing.png\"\n", "cannot read"},
      {"PNG 1 FILE \"bad.qres\"\n", "not a PNG file"},
      {"STR 1 { \"open\n }\n", "unterminated string"},
      {"DIALOG 1 0 0 10 10 { STYLE WS_NOPE }\n", "unknown style WS_NOPE"},
      {"ACCELERATORS 1 { \"NN\" 5 }\n", "a quoted key is one letter or digit"},
      {"DATA \"X\" 1 { U8 300 }\n", "number out of range"},
      {"STR 1 { \"\\ud834x\" }\n", "unpaired surrogate"},
      {"STR 1 { \"\\udd1e\" }\n", "unpaired surrogate"},
      {"PNG 1 FILE \".\"\n", "bad.qres:1: cannot read"},
      {"PNG 1 FILE \"sub\"\n", "not a regular file"},
      {"PNG 1 FILE \"bad.qres\\0x\"\n", "a name cannot hold a NUL"},
  };
  // This must be a writable array, because mkdtemp replaces the X characters in place with the
  // name it chose.
  char dir[] = "/tmp/quill_rc_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/bad.qres";
  const std::string output = std::string(dir) + "/out.cpp";
  const std::string folder = std::string(dir) + "/sub";
  // The script that names "sub" needs this folder to exist, since a missing path would be reported
  // as "cannot read" instead.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::vector<BadScript> all(std::begin(cases), std::end(cases));
  // A folder named as the script itself is refused the same way.
  all.push_back({nullptr, "not a regular file"});
  for (const auto& c : all) {
    // The stream is a temporary that is destroyed at the end of the statement, so the text is
    // flushed and the file closed before the compiler opens it. Opening it also truncates the
    // script of the previous case.
    if (c.text != nullptr) std::ofstream(script) << c.text;
    const std::string compiled = c.text != nullptr ? script : folder;
    // popen captures standard output alone, so standard error is redirected into it to catch the
    // messages wherever they are written.
    const std::string command =
        std::string(QUILL_RC_PATH) + " --module m --output " + output + " " + compiled + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
    const int status = pclose(pipe);
    // Exit code 1 is required exactly. A compiler killed by a signal counts as -1, so a crash
    // cannot pass for a refusal.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << compiled << ": " << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << "said: " << said;
  }
  // rmdir removes only empty folders, so the subfolder and the files go before the folder that
  // holds them.
  rmdir(folder.c_str());
  std::remove(script.c_str());
  std::remove(output.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace winapi_test
