/*
 * Checks how dropped files reach a window as WM_DROPFILES and how the names and point are read
 * back from the block behind the handle. The fixture's handler turns each drop into a plain record
 * and finishes it. Tests make windows, mark them with DragAcceptFiles, queue a drop with the
 * headless DropFiles and run the queue before they look at the result. Two tests put their own
 * handler in place to keep the raw handle, so they query and release it themselves. Another builds
 * blocks byte by byte, without any window.
 */
#include <cstring>
#include <string>
#include <vector>

#include "bytes/writer.h"
#include "winapi/memory_stream.h"
#include "winapi/shell_drop.h"
#include "winapi_test_support.h"

namespace {

using winapi_test::WinapiTest;

// What a window learnt from one WM_DROPFILES.
struct Received {
  HWND window = nullptr;
  std::vector<std::u16string> names;
  POINT point{};
  BOOL inClient = FALSE;
};

class FileDrops : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    // Registered for any window, so the recorded handle tells which one the drop was sent to.
    rec().anyWindow[WM_DROPFILES] = [this](HWND h, UINT, WPARAM wp, LPARAM) -> LRESULT {
      HDROP drop = reinterpret_cast<HDROP>(wp);
      Received r;
      r.window = h;
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // Two calls per name: the first returns the length without the terminator, the second
        // copies. The buffer has one unit more for the terminator, and the resize drops it again:
        // "/tmp/a.qlm" needs 11 units and ends as 10.
        std::u16string name(DragQueryFileW(drop, i, nullptr, 0) + 1, u'?');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        r.names.push_back(name);
      }
      r.inClient = DragQueryPoint(drop, &r.point);
      // Releases the block, so the names and the point must have been copied out before.
      DragFinish(drop);
      received.push_back(r);
      return 0;
    };
  }
  std::vector<Received> received;
};

TEST_F(FileDrops, DropReachesTheNearestAcceptingWindow) {
  HWND frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 100, 80, 100, 100, frame, 7);
  DragAcceptFiles(frame, TRUE);
  EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

  // The child does not accept files, so the drop climbs to its parent; the return value is the
  // window chosen.
  EXPECT_EQ(winapi::headless::DropFiles(child, 10, 20, {"/tmp/a.qlm", "/home/ü/b c.otf", "", "/x\U0001F600.ufo"}), frame);
  winapi::headless::RunUntilIdle();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].window, frame);
  EXPECT_EQ(received[0].names, (std::vector<std::u16string>{u"/tmp/a.qlm", u"/home/ü/b c.otf", u"/x\U0001F600.ufo"}))
      << "empty names are skipped";
  // The point arrives in the receiver's client coordinates: the child sits at (100, 80) in the
  // frame, so (10, 20) in the child becomes (110, 100).
  EXPECT_EQ(received[0].point.x, 110);
  EXPECT_EQ(received[0].point.y, 100);
  EXPECT_TRUE(received[0].inClient);

  // The child accepts now and takes drops itself; a drop on the caption is outside the client.
  DragAcceptFiles(child, TRUE);
  EXPECT_EQ(winapi::headless::DropFiles(child, 1, 1, {"/c"}), child);
  // A y of -5 lies above the client area. The drop is still delivered, with the point unchanged
  // and DragQueryPoint returning FALSE.
  EXPECT_EQ(winapi::headless::DropFiles(frame, 5, -5, {"/d"}), frame);
  winapi::headless::RunUntilIdle();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].window, child);
  EXPECT_FALSE(received[2].inClient);
  EXPECT_EQ(received[2].point.y, -5);

  DragAcceptFiles(frame, FALSE);
  DragAcceptFiles(child, FALSE);
  EXPECT_EQ(winapi::headless::DropFiles(child, 10, 20, {"/e"}), nullptr);
  EXPECT_EQ(winapi::headless::DropFiles(frame, 10, 20, {""}), nullptr);
  winapi::headless::RunUntilIdle();
  // Neither of the two refused drops queued a message, so the count stays at three.
  EXPECT_EQ(received.size(), 3u);
}

TEST_F(FileDrops, NamesAreCopiedWithinTheBuffer) {
  HWND frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  DragAcceptFiles(frame, TRUE);
  HDROP drop = nullptr;
  // Replaces the fixture's handler, which would finish the drop; the handle stays valid after the
  // message and the test releases it at the end.
  rec().anyWindow[WM_DROPFILES] = [&](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT {
    drop = reinterpret_cast<HDROP>(wp);
    return 0;
  };
  winapi::headless::DropFiles(frame, 1, 1, {"/ab/éf", "/z"});
  winapi::headless::RunUntilIdle();
  ASSERT_NE(drop, nullptr);

  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  // The é is one UTF-16 unit but two UTF-8 bytes, so the same name measures 7 here and 6 in the
  // wide call.
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 7u) << "UTF-8 bytes";
  EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 6u) << "UTF-16 units";
  // Two names were dropped, so index 2 is the first one past the end.
  EXPECT_EQ(DragQueryFileW(drop, 2, nullptr, 0), 0u);
  struct Case {
    UINT count;
    const char* expected;
  };
  // The count includes the terminator. With 6 there is room for five bytes, but the fifth would be
  // half of the é, so the copy stops after "/ab/"; with 7 the whole character fits. A count of 1
  // leaves room for the terminator alone.
  for (const Case& c : {Case{5, "/ab/"}, Case{6, "/ab/"}, Case{7, "/ab/\xC3\xA9"}, Case{1, ""}}) {
    char buffer[16];
    // The fill lets the byte just past the given count show whether the copy ran over.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(DragQueryFileA(drop, 0, buffer, c.count), std::strlen(c.expected)) << c.count;
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.count], 'x') << "nothing written past the buffer of " << c.count;
  }
  char16_t wide[4];
  EXPECT_EQ(DragQueryFileW(drop, 0, wide, 4), 3u);
  EXPECT_EQ(std::u16string(wide), u"/ab");
  char untouched = 'x';
  EXPECT_EQ(DragQueryFileA(drop, 1, &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'x');
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u) << "a finished drop holds nothing";
}

TEST_F(FileDrops, BlocksThatAreNoDropAreReadWithinTheirBounds) {
  // Copies the bytes into a movable global block, the kind of memory a drop handle stands for, so
  // that DragFinish can release it.
  auto block = [](const bytes::Writer& w) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, w.size());
    std::memcpy(GlobalLock(h), w.bytes().data(), w.size());
    GlobalUnlock(h);
    return reinterpret_cast<HDROP>(h);
  };
  // Writes the 20-byte DROPFILES header: offset of the first name from the block's start, the
  // point (3, 4), the non-client flag and the wide flag. An offset of 20 puts the names right
  // behind it.
  auto header = [](bytes::Writer& w, std::uint32_t first, bool wide) {
    w.U32LE(first);
    w.I32LE(3);
    w.I32LE(4);
    w.U32LE(0);
    w.U32LE(wide ? 1 : 0);
  };
  // Four bytes cannot hold the header, so there is no point to read either.
  bytes::Writer tooShort;
  tooShort.U32LE(20);
  bytes::Writer pastTheEnd;
  header(pastTheEnd, 0x7FFFFFFF, true);
  bytes::Writer narrowUnterminated;
  header(narrowUnterminated, 20, false);
  narrowUnterminated.Text("/one");
  narrowUnterminated.U8(0);
  narrowUnterminated.Text("/tw");  // cut off by the block's end
  // Two whole UTF-16 units and one stray byte: the name must end at "/w", without reading a unit
  // that is half outside the block.
  bytes::Writer wideOddEnd;
  header(wideOddEnd, 20, true);
  wideOddEnd.U16LE(u'/');
  wideOddEnd.U16LE(u'w');
  wideOddEnd.U8('!');

  struct Case {
    const char* what;
    bytes::Writer* bytes;
    std::vector<std::string> names;
    BOOL pointOk;
  };
  for (const Case& c : {Case{"too short", &tooShort, {}, FALSE}, Case{"offset past the end", &pastTheEnd, {}, FALSE},
                        Case{"narrow, unterminated", &narrowUnterminated, {"/one", "/tw"}, TRUE},
                        Case{"wide, odd end", &wideOddEnd, {"/w"}, TRUE}}) {
    HDROP drop = block(*c.bytes);
    std::vector<std::string> names;
    for (UINT i = 0, n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0); i < n; ++i) {
      char buffer[32];
      DragQueryFileA(drop, i, buffer, sizeof buffer);
      names.emplace_back(buffer);
    }
    EXPECT_EQ(names, c.names) << c.what;
    POINT p{};
    EXPECT_EQ(DragQueryPoint(drop, &p), c.pointOk) << c.what;
    DragFinish(drop);
  }
}

}  // namespace

namespace {

// A block freed without DragFinish and a new drop made after it: the names read are the new
// drop's, whatever handle it was given.
TEST_F(FileDrops, ANewDropIsNeverReadFromAnEarlierOnesNames) {
  HWND frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  DragAcceptFiles(frame, TRUE);
  std::vector<HDROP> drops;
  rec().anyWindow[WM_DROPFILES] = [&](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT {
    drops.push_back(reinterpret_cast<HDROP>(wp));
    return 0;
  };
  // The batches differ in their number of names and in their first name, so names kept from an
  // earlier drop would fail one of the two checks.
  const std::vector<std::vector<std::string>> batches = {{"/first/a", "/first/b"}, {"/second"}, {"/third/x", "/y", "/z"}};
  for (const auto& batch : batches) {
    winapi::headless::DropFiles(frame, 1, 1, batch);
    winapi::headless::RunUntilIdle();
    ASSERT_FALSE(drops.empty());
    HDROP drop = drops.back();
    ASSERT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), batch.size());
    char name[32];
    DragQueryFileA(drop, 0, name, sizeof name);
    EXPECT_EQ(std::string(name), batch[0]);
    GlobalFree(reinterpret_cast<HGLOBAL>(drop));  // freed the other way
  }
}

}  // namespace
