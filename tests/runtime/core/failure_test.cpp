/*
 * Checks how failures travel through nested frames and how codes become alert sentences.
 * TryWithFrame runs a body and returns false when a failure reached its handler; a handler that
 * raises again passes the failure to the next frame outward. The reporting tests put a recorder in
 * place of the alert presenter, call the report functions, and compare the message and explanation
 * that arrive. The presenter, the catalogue lookup and the last failure outlive a single call, so
 * tests that install a presenter or lookup remove it again.
 */
#include "runtime/core/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/alert.h"

namespace {

// Records every alert instead of showing it.
class AlertRecorder {
 public:
  AlertRecorder() {
    // The lambda keeps a pointer to this recorder, so the object must stay where it was built
    // until the destructor takes the presenter away.
    SetAlertPresenter([this](const AlertRequest& r) {
      alerts.push_back(r);
      return 1;
    });
  }
  // An empty function removes the presenter, so that no later alert writes into a vector that is
  // gone.
  ~AlertRecorder() { SetAlertPresenter({}); }
  std::vector<AlertRequest> alerts;
};

TEST(Failure, WithoutFrameReturnsAndKeepsLastFailure) {
  SetLastFailure(7, 70);
  bool returned = false;
  // No frame is open here, so the call comes back to its caller, and the stored pair 7 and 70 must
  // not be overwritten by -49 and 2.
  Failure(-49, 2);
  returned = true;
  EXPECT_TRUE(returned);
  EXPECT_EQ(LastFailureCode(), 7);
  EXPECT_EQ(LastFailureExtra(), 70);
}

TEST(Failure, InnermostHandlerOnlyThenReRaiseReachesOuter) {
  std::vector<std::string> trail;
  const bool outer_ok = TryWithFrame(
      [&] {
        const bool inner_ok = TryWithFrame(
            [&] {
              EXPECT_EQ(FailureFrameDepth(), 2);
              // FailureOperation(2) is 0x10000 + 2 = 65538, the number both handlers put in the
              // trail. Control leaves the body here, so "after raise" must never show up.
              Failure(-49, FailureOperation(2));
              trail.push_back("after raise");
            },
            [&](int16_t code, int32_t extra) {
              EXPECT_EQ(FailureFrameDepth(), 1);  // the inner frame is already gone
              trail.push_back("inner " + std::to_string(code) + " " + std::to_string(extra));
              // The inner frame was removed before its handler ran, so this raise goes to the
              // outer handler instead of back into this one. It also skips the rest of the outer
              // body, which is why neither "inner ok" nor "inner failed" is in the trail.
              Failure(code, extra);
            });
        trail.push_back(inner_ok ? "inner ok" : "inner failed");
      },
      [&](int16_t code, int32_t extra) {
        trail.push_back("outer " + std::to_string(code) + " " + std::to_string(extra));
      });
  EXPECT_FALSE(outer_ok);
  EXPECT_EQ(trail, (std::vector<std::string>{"inner -49 65538", "outer -49 65538"}));
  EXPECT_EQ(FailureFrameDepth(), 0);
  EXPECT_EQ(LastFailureCode(), -49);
  EXPECT_EQ(LastFailureExtra(), 65538);
}

TEST(Failure, NormalEndRemovesFrame) {
  EXPECT_TRUE(TryWithFrame([] { EXPECT_EQ(FailureFrameDepth(), 1); }, [](int16_t, int32_t) {}));
  EXPECT_EQ(FailureFrameDepth(), 0);
}

TEST(Failure, HandledInnerFailureLetsOuterBodyGoOn) {
  int reached = 0;
  TryWithFrame(
      [&] {
        // This handler returns without raising again, which ends the failure: the outer body goes
        // on to the next line and the outer handler, which would set -1, is not entered.
        TryWithFrame([] { Failure(0, kExtraCancel); }, [](int16_t, int32_t) {});
        reached = 1;
      },
      [&](int16_t, int32_t) { reached = -1; });
  EXPECT_EQ(reached, 1);
}

TEST(Failure, CleanupRunsThenFailureTravelsOutward) {
  bool cleaned = false;
  int16_t seen = 0;
  // The cleanup does not swallow the failure. It sets the flag, and then the same code, already
  // mapped from 8203 to kErrNotEnoughMemory, arrives at the outer handler.
  TryWithFrame([&] { WithCleanupOnFailure([] { FailOSError(8203); }, [&] { cleaned = true; }); },
               [&](int16_t code, int32_t) { seen = code; });
  EXPECT_TRUE(cleaned);
  EXPECT_EQ(seen, kErrNotEnoughMemory);
}

TEST(Failure, FailOSErrorMapsMemoryCodes) {
  struct Case { int16_t in, out; } cases[] = {{8203, -108}, {-108, -108}, {2, 2}, {5, 5}};
  for (const Case& c : cases) {
    int16_t seen = 0;
    // Starts at -1 so that the 0 expected below can only have come from the handler.
    int32_t extra = -1;
    TryWithFrame([&] { FailOSError(c.in); }, [&](int16_t code, int32_t e) { seen = code; extra = e; });
    EXPECT_EQ(seen, c.out) << c.in;
    EXPECT_EQ(extra, 0);
  }
}

TEST(Failure, OutOfMemoryInBodyIsFailure108) {
  int16_t seen = 0;
  // A C++ exception thrown in the body reaches the handler as an ordinary failure code, so callers
  // need no catch of their own for it.
  TryWithFrame([] { throw std::bad_alloc(); }, [&](int16_t code, int32_t) { seen = code; });
  EXPECT_EQ(seen, -108);
}

TEST(ReportFailure, CancelAndAbortAreNeverReported) {
  EXPECT_FALSE(IsReportableFailure(0));
  EXPECT_FALSE(IsReportableFailure(8201));
  EXPECT_TRUE(IsReportableFailure(-108));
  EXPECT_TRUE(IsReportableFailure(4));
}

TEST(ErrorText, TableRows) {
  // With which 0 the text is the reason that follows "because"; with 1 it is the advice shown as
  // the explanation. A code without a row, such as 4, gives "an error occurred" as reason and an
  // empty explanation, while -32768 has an empty reason.
  struct Case { int16_t code; int which; const char* text; } cases[] = {
      {11001, 0, "the file is not a valid Quillamander document"},
      {-30202, 0, "there is not enough memory available to run"},
      {8202, 0, "the path is too complex"},
      {11500, 0, "the path is too complex"},
      {11505, 1, "You have to open the source font for the composite, rather than the composite itself."},
      {-20003, 1, "Save using a different name, or close the document and try again."},
      {-20005, 1, "Use \"Chooser\" to select a printer and try again."},
      {5, 1, "To view or change access privileges, open the item's properties in your file manager, or use chmod in a terminal."},
      {5, 0, "you do not have appropriate access privileges"},
      {5101, 0, "of a problem reading font."},
      {-32767, 0, "an error occurred"},
      {4, 0, "an error occurred"},
      {32767, 0, "an error occurred"},
      {-32768, 0, ""},
      {11001, 1, ""},
      {4, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code, c.which), c.text) << c.code;
}

TEST(ErrorText, OperationTexts) {
  EXPECT_EQ(OperationText(1), "initialize the program");
  EXPECT_EQ(OperationText(8), "create new equivalence class");
  // Operations are numbered 1 to 8; the numbers just outside, 0 and 9, give an empty text.
  EXPECT_EQ(OperationText(0), "");
  EXPECT_EQ(OperationText(9), "");
}

TEST(ReportFailure, SentenceForms) {
  // An operation is named only if extra carries the 0x10000 mark and a known number: 0x10008 gives
  // operation 8, while plain 3 lacks the mark and 0x10009 is past the last one, so both fall back
  // to "complete your request". The named form has a comma before "because", the fallback has
  // none.
  struct Case { int16_t code; int32_t extra; const char* message; const char* explanation; } cases[] = {
      {-49, FailureOperation(2),
       "Could not save the document, because the file is already in use or was left open.", ""},
      {-108, 0, "Could not complete your request because there is not enough memory.", ""},
      {-108, kExtraCancel, "Could not complete your request because there is not enough memory.", ""},
      {11504, 0x10008,
       "Could not create new equivalence class, because you will exceed the maximum allowable number of them.", ""},
      {4, 0x10009, "Could not complete your request because an error occurred.", ""},
      {11001, 3, "Could not complete your request because the file is not a valid Quillamander document.", ""},
      {-20003, FailureOperation(2), "Could not save the document, because that document is currently open.",
       "Save using a different name, or close the document and try again."},
      {-32768, 0, "Could not complete your request because .", ""},
      // A reason with a full stop of its own does not end the sentence twice.
      {13010, 0, "Could not complete your request because the ascent or descent is out of range (probably zero).", ""},
  };
  for (const Case& c : cases) {
    // A new recorder for each case starts with no alerts, so the size check means exactly one
    // alert per report.
    AlertRecorder recorder;
    ReportFailure(c.code, c.extra);
    // ASSERT leaves the test here on a wrong count, before alerts[0] could index an empty vector.
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].kind, kAlertError);
    EXPECT_EQ(recorder.alerts[0].message, c.message);
    EXPECT_EQ(recorder.alerts[0].explanation, c.explanation);
  }
}

TEST(ReportFailure, FileFailuresNameTheFileAfterTheOperation) {
  struct Case { int16_t code; int32_t extra; const char* message; } cases[] = {
      {2, FailureOperation(3), "Could not read the file \"/fonts/Sans.otf\", because the file was not found."},
      // No operation named: opening a file is reading it.
      {11501, 0, "Could not read the file \"/fonts/Sans.otf\", because the file is in an unknown format."},
      {-108, kExtraCancel, "Could not read the file \"/fonts/Sans.otf\", because there is not enough memory."},
      {-49, FailureOperation(4),
       "Could not convert the file \"/fonts/Sans.otf\", because the file is already in use or was left open."},
  };
  for (const Case& c : cases) {
    AlertRecorder recorder;
    ReportFileFailure(c.code, c.extra, "/fonts/Sans.otf");
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].kind, kAlertError);
    EXPECT_EQ(recorder.alerts[0].message, c.message);
  }
  // The recorders of the loop are already destroyed, so none of their destructors can remove this
  // presenter.
  AlertRecorder recorder;
  ReportFileFailure(5, FailureOperation(3), "locked.pfb");
  ASSERT_EQ(recorder.alerts.size(), 1u);
  EXPECT_EQ(recorder.alerts[0].explanation, ErrorText(5, 1));
}

TEST(ShowAlert, CatalogueTextsFillTheirPercentSPlaceholders) {
  // The catalogue writes the placeholders of its keys as "%s"; a "%s" inside an argument
  // stays as it is.
  AlertRecorder recorder;
  SetCatalogueLookup([](std::string_view, std::string_view key) -> std::string {
    return key == "Could not %@, because %@." ? "Could not %s, because %s." : "";
  });
  // The first argument holds a "%s" itself. Filling placeholders by searching the whole text again
  // would put "it is gone" inside the file name.
  ShowAlert(kAlertError, {}, "Could not %@, because %@.", {}, {"read the file \"100%s.otf\"", "it is gone"});
  // Removed before the assertions, because a failing ASSERT returns from the test and would leave
  // the lookup installed for later ones.
  SetCatalogueLookup({});
  ASSERT_EQ(recorder.alerts.size(), 1u);
  EXPECT_EQ(recorder.alerts[0].message, "Could not read the file \"100%s.otf\", because it is gone.");
}

TEST(ShowAlert, CatalogueEntriesReplaceKeys) {
  AlertRecorder recorder;
  SetCatalogueLookup([](std::string_view catalogue, std::string_view key) -> std::string {
    // Answers for "Alerts" alone, so the texts expected below also show that this is the catalogue
    // asked when the call passes an empty second argument.
    if (catalogue != "Alerts") return {};
    if (key == "Greeting %@") return "Hello, %@!";
    // The explanation is looked up under the message key with "_Explanation" added, before the
    // placeholder is filled.
    if (key == "Greeting %@_Explanation") return "Said once.";
    return {};
  });
  ShowAlert(0, {}, "Greeting %@", {}, {"world"});
  SetCatalogueLookup({});
  ASSERT_EQ(recorder.alerts.size(), 1u);
  EXPECT_EQ(recorder.alerts[0].message, "Hello, world!");
  EXPECT_EQ(recorder.alerts[0].explanation, "Said once.");
}

}  // namespace

// A raiser's own explanation travels with its failure while it is passed on, reaches the
// report once, and goes when another failure is raised.
TEST(ReportFailure, ARaisersExplanationReplacesTheTablesOnce) {
  AlertRecorder recorder;
  int16_t caught = 0;
  int32_t extra = 0;
  TryWithFrame(
      [&] {
        WithCleanupOnFailure([] { FailWithExplanation(5101, 0, "The 'glyf' table reaches past the end of the file."); },
                             [] {});
      },
      [&](int16_t c, int32_t e) {
        caught = c;
        extra = e;
      });
  EXPECT_EQ(caught, 5101);
  ReportFileFailure(caught, extra, "cut.ttf");
  // Same code and extra as the line before; only the explanation differs, since the first report
  // used it up.
  ReportFileFailure(caught, extra, "cut.ttf");
  ASSERT_EQ(recorder.alerts.size(), 2u);
  EXPECT_EQ(recorder.alerts[0].message, "Could not read the file \"cut.ttf\", because of a problem reading font.");
  EXPECT_EQ(recorder.alerts[0].explanation, "The 'glyf' table reaches past the end of the file.");
  EXPECT_EQ(recorder.alerts[1].explanation, "") << "reported once";

  TryWithFrame([] { FailWithExplanation(5101, 0, "Damaged."); }, [](int16_t, int32_t) {});
  TryWithFrame([] { Failure(5, 0); }, [](int16_t, int32_t) {});
  // The code matches the one raised with "Damaged.", yet the failure 5 raised since then has
  // dropped that text.
  ReportFailure(5101, 0);
  EXPECT_EQ(recorder.alerts.back().explanation, "") << "another failure came in between";
}
