// EPS artwork read into outlines: the creators recognised and the prolog skipped, subpaths
// cleaned and deduplicated, paint recorded, the fit into the target rectangle, the reader's
// errors, hostile files refused or stopped, and agreement with ghostscript running the same
// files with their real procsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/eps/eps_executive.h"
#include "postscript/executive.h"
#include "postscript/ps_errors.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "tests/postscript/eps/eps_path_dump.h"
#include "tests/support/test_files.h"

namespace {

struct Read {
  ObjRef path = kNullObject;
  ObjRef style = kNullObject;
  int16_t failure = 0;
  int32_t extra = 0;
  Rect rect{};
  ~Read() {
    Release(path);
    Release(style);
  }
};

std::shared_ptr<HeapStream> StreamOf(const std::string& text) {
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(text.size());
  memory->Write(n, text.data());
  memory->SetPosition(0);
  return memory;
}

void ReadInto(Read& read, const std::string& text, const Rect* fit = nullptr, int32_t limit = 0) {
  OwnedRef executive(Retain(NewEPSExecutive()));
  TryWithFrame(
      [&] {
        ObjRef style = kNullObject;
        if (fit != nullptr) {
          read.rect = *fit;
          read.path = Retain(XReadEPS(executive, StreamOf(text), &style, read.rect, limit));
        } else {
          read.path = Retain(XReadEPSUnfitted(executive, StreamOf(text), &style, limit));
        }
        read.style = Retain(style);
      },
      [&](int16_t code, int32_t extra) {
        read.failure = code;
        read.extra = extra;
      });
  XecutiveTearDown(executive);
}

// An illustration-program file of the 88 kind: its own procset in the prolog (which the
// reader skips and ghostscript runs), a setup, then the artwork.
const char kProcset88[] =
    "%!PS-Adobe-2.0 EPSF-1.2\n"
    "%%Creator: Adobe Illustrator 88(TM) 1.2\n"
    "%%BoundingBox: 0 0 300 300\n"
    "%%EndComments\n"
    "%%BeginProcSet: drawing_procs 1 0\n"
    "/drawing_procs 40 dict def drawing_procs begin\n"
    "/m {moveto} def /l {lineto} def /c {curveto} def /L /l load def /C /c load def\n"
    "/v {currentpoint 6 2 roll curveto} def /y {2 copy curveto} def /V /v load def /Y /y load def\n"
    "/f {closepath fill} def /F {fill} def /s {closepath stroke} def /S {stroke} def\n"
    "/b {closepath gsave fill grestore stroke} def /B {gsave fill grestore stroke} def\n"
    "/n {newpath} def /N /n load def /h {closepath} def /H {} def\n"
    "/g {setgray} def /G {setgray} def /k {setcmykcolor} def /K {setcmykcolor} def\n"
    "/w {setlinewidth} def /j {setlinejoin} def /J {setlinecap} def /M {setmiterlimit} def\n"
    "/d {setdash} def /i {setflat} def /u {} def /U {} def /q {gsave} def /Q {grestore} def\n"
    "/x {pop pop setcmykcolor} def /X /x load def\n"
    "/D {pop} def /A {pop} def /O {pop} def /R {pop} def /W {clip} def\n"
    "end\n"
    "%%EndProcSet\n"
    "%%EndProlog\n"
    "%%BeginSetup\n"
    "drawing_procs begin\n"
    "%%EndSetup\n";

const char kArtwork88[] =
    "0 A\n0 O 0 g 0 R 0 G 1 J 1 j 2 w\n"
    "u\n"
    "10 10 m 110 10 l 110 110 l 10 110 l f\n"
    "10 10 m 110 10 l 110 110 l 10 110 l s\n"
    "150 20 m 150 80 180 120 220 120 c 260 120 290 80 v 290 40 290 20 y 250 10 200 10 V 180 10 170 15 Y h F\n"
    "U\n"
    "q 30 200 translate 0 0 m 40 0 l 40 40 l S Q\n"
    "q 200 150 translate 0.5 0.5 scale 0 0 m 80 0 l 80 80 l 0 80 l f Q\n"
    "0 0 0 1 (Black) 0.5 X\n"
    "%%Trailer\nend\n";

// A file of the earlier program's kind: the creator line, artwork right after the prolog,
// drawn with the standard operator names and the program's save and restore words.
const char kInkhaven[] =
    "%!PS-Adobe-2.0 EPSF-1.2\n"
    "%%Creator: Inkhaven\n"
    "%%BoundingBox: 0 0 200 200\n"
    "%%EndComments\n"
    "/InkhavenDict 50 dict def InkhavenDict begin\n"
    "/vms {gsave} def /vmr {grestore} def /vmrs {vmr vms} def\n"
    "end\n"
    "%%EndProlog\n"
    "InkhavenDict begin\n"
    "vms 20 30 translate\n"
    "0 0 moveto 100 0 lineto 100 50 lineto 50 100 lineto closepath 0.5 setgray fill\n"
    "vmr\n"
    "vms 0.2 0.4 0.6 setrgbcolor 120 120 moveto 40 0 rlineto 0 40 rlineto -20 0 rlineto\n"
    "10 10 -10 20 -30 20 rcurveto closepath 3 setlinewidth stroke vmr\n"
    "end\n";

class EpsImportTest : public ::testing::Test {
 protected:
  quill::testing::ScratchDir scratch_;
};

// The same paths as ghostscript draws running the files' real procsets.
TEST_F(EpsImportTest, ArtworkAgreesWithGhostscript) {
  const std::string page88 = std::string(kProcset88) + kArtwork88;
  for (const std::string& text : {page88, std::string(kInkhaven)}) {
    Read read;
    ReadInto(read, text);
    ASSERT_EQ(read.failure, 0) << text.substr(0, 60);
    std::string why;
    const std::vector<eps_testing::Subpath> ours = eps_testing::SubpathsOf(read.path);
    EXPECT_FALSE(ours.empty());
    EXPECT_TRUE(eps_testing::SameMultiset(ours, eps_testing::GhostscriptSubpaths(text, scratch_), &why)) << why << "\n" << text.substr(0, 60);
  }
}

TEST_F(EpsImportTest, CreatorsDecideWhereTheArtworkStarts) {
  struct Case {
    const char* name;
    std::string text;
    size_t subpaths;
    int16_t creator;
  };
  const std::string square = "0 0 moveto 10 0 lineto 10 10 lineto closepath fill\n";
  const Case cases[] = {
      {"88: nothing between the prolog's end and the setup's end runs",
       "%%Creator: Adobe Illustrator 88(TM) 1.2\n%%EndProlog\n" + square + "%%EndSetup\n" +
           "20 0 moveto 30 0 lineto 30 10 lineto closepath fill\n",
       1, kCreatorIllustrator88},
      {"the earlier program's artwork runs from the prolog's end",
       "%%Creator: Inkhaven\n%%EndProlog\n" + square, 1, kCreatorInkhaven},
      {"no structuring comments: nothing", square, 0, kCreatorNone},
      {"the creator is the file's own, not the one read before", "%%EndProlog\n" + square, 0, kCreatorNone},
  };
  for (const Case& c : cases) {
    Read read;
    ReadInto(read, c.text);
    ASSERT_EQ(read.failure, 0) << c.name;
    EXPECT_EQ(eps_testing::SubpathsOf(read.path).size(), c.subpaths) << c.name;
    EXPECT_EQ(EPSCreatorKind(), c.creator) << c.name;
  }
}

TEST_F(EpsImportTest, PaintIsRecordedAndClipsAndRepeatsDropped) {
  const std::string head = "%%Creator: Inkhaven\n%%EndProlog\n";
  struct Case {
    const char* name;
    std::string artwork;
    size_t subpaths;
    int32_t flags;
    double fill_grey, line_grey;
  };
  const Case cases[] = {
      {"filled then stroked once more: one outline",
       "0 0 m 10 0 l 10 10 l f 0 0 m 10 0 l 10 10 l s", 1, 0x40, 0, 0},
      {"a clip path does not become outline", "0 0 m 50 0 l 50 50 l W n 0 0 m 10 0 l 10 10 l F", 1, 0, 0, 0},
      {"grey from red, green and blue", "1 0 0 setrgbcolor 0 0 m 10 0 l 10 10 l F", 1, 0, 0.3, 0},
      {"a tint of 0.5 halves the inks", "0 0 0 1 (Black) 0.5 X 0 0 m 10 0 l 10 10 l F", 1, 0, 0.5, 0},
      {"even-odd fill", "0 0 m 10 0 l 10 10 l eofill", 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Read read;
    ReadInto(read, head + c.artwork + "\n");
    ASSERT_EQ(read.failure, 0) << c.name;
    EXPECT_EQ(eps_testing::SubpathsOf(read.path).size(), c.subpaths) << c.name;
    EXPECT_EQ(TagLong(read.style, kTagFlags) & 0x43, c.flags) << c.name;
    EXPECT_NEAR(TagReal(read.style, kTagFillGray) / 65536.0, c.fill_grey, 0.002) << c.name;
  }
}

// pathbbox answers the box of the artwork so far; pathforall hands its segments to procedures.
TEST_F(EpsImportTest, TheArtworkSoFarCanBeMeasuredAndWalked) {
  Read read;
  ReadInto(read, "%%Creator: Inkhaven\n%%EndProlog\n0 0 m 10 0 l 10 20 l F\n"
                 "pathbbox 4 2 roll m l S\n"
                 "/n 0 def {pop pop /n n 1 add def} {pop pop /n n 1 add def} {6 {pop} repeat} {} pathforall\n"
                 "n 0 m n 1 l S\n");
  ASSERT_EQ(read.failure, 0);
  const std::vector<eps_testing::Subpath> s = eps_testing::SubpathsOf(read.path);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1].coordinates, (std::vector<double>{0, 0, 10, 20}));
  // The walk met two moves and three lines before it: the last subpath starts at x = 5.
  EXPECT_EQ(s[2].coordinates[0], 5);
}

TEST_F(EpsImportTest, ArtworkIsFittedToTheRectanglesHeight) {
  Read read;
  const Rect target{0, 0, 750 << 16, 750 << 16};
  ReadInto(read, "%%Creator: Inkhaven\n%%EndProlog\n20 30 m 70 30 l 70 130 l 20 130 l F\n", &target);
  ASSERT_EQ(read.failure, 0);
  // 100 units high into 750: scaled by 7.5, the smallest corner at the rectangle's corner.
  EXPECT_EQ(read.rect, (Rect{0, 0, 375 << 16, 750 << 16}));
  const std::vector<eps_testing::Subpath> s = eps_testing::SubpathsOf(read.path);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].coordinates, (std::vector<double>{0, 0, 375, 0, 375, 750, 0, 750}));
}

TEST_F(EpsImportTest, MalformedAndHostileFilesFailOrAreStopped) {
  const std::string head = "%%Creator: Inkhaven\n%%EndProlog\n";
  const std::string square = "0 0 m 10 0 l 10 10 l F\n";
  const std::string written = scratch_.Path("written.txt");
  struct Case {
    const char* name;
    std::string artwork;
    int16_t failure;
    size_t subpaths;
  };
  const Case cases[] = {
      {"only horizontal lines: no height to fit", "0 0 m 100 0 l S 0 0 m 50 0 l S", kErrEpsNoPath, 0},
      {"a line before any moveto", "10 10 l", kErrEpsUnknownFormat, 0},
      {"a close before any moveto", "h", kErrEpsUnknownFormat, 0},
      {"file is not there", "(" + written + ") (w) file (x) writestring\n" + square, 0, 1},
      {"run is not there", "(/etc/passwd) run\n" + square, 0, 1},
      {"an endless loop is stopped by the budget", "{ 1 pop } loop\n" + square, kPsErrStackFull, 0},
      {"endless recursion is stopped by the depth limit", "/r { r } def r\n" + square, 0, 1},
  };
  const Rect target{0, 0, 750 << 16, 750 << 16};
  for (const Case& c : cases) {
    Read read;
    ReadInto(read, head + c.artwork, &target);
    EXPECT_EQ(read.failure, c.failure) << c.name;
    if (c.failure == 0) {
      EXPECT_EQ(eps_testing::SubpathsOf(read.path).size(), c.subpaths) << c.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(written));
}

TEST_F(EpsImportTest, ThePointLimitStopsComplexArtwork) {
  std::string artwork = "%%Creator: Inkhaven\n%%EndProlog\n0 0 m\n";
  for (int i = 1; i < 50; ++i) artwork += std::to_string(i) + " " + std::to_string(i % 7) + " l\n";
  artwork += "F 0 0 m 1 1 l F\n";
  Read read;
  ReadInto(read, artwork, nullptr, 20);
  EXPECT_EQ(read.failure, kErrEpsTooComplex);
}

}  // namespace
