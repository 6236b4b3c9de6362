// The page view's rules by table: each command's enabling and check mark
// by lock, idle, recording, replaying and a missing chart or table; what it
// does, with the log line of each missing case; the add limit; the
// snapshot's place on a printed page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "app/ViewRules.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"

namespace {

// The states of the enabling table, in its column order.
std::vector<TViewState> EnablingStates() {
  // The base state. The others copy it and change what sets them apart, so a different answer can
  // be traced to that change.
  TViewState ready;
  ready.unlocked = true;
  ready.idle = true;
  ready.hasChart = true;
  ready.hasTable = true;
  TViewState locked = ready;
  locked.unlocked = false;
  TViewState replaying = ready;  // replaying or paused: not idle
  replaying.idle = false;
  TViewState recording = ready;
  // Recording clears idle too, as ViewStateOfApp reports it while collecting.
  recording.idle = false;
  recording.recording = true;
  TViewState noChart = ready;
  noChart.hasChart = false;
  TViewState noTable = ready;
  noTable.hasTable = false;
  // The order is a contract: the digits of each enabling row are matched by position, and other
  // tests pick ready, replaying and recording as 0, 2 and 3.
  return {ready, locked, replaying, recording, noChart, noTable};
}

struct TEnableCase {
  UINT id;
  // Enabled ('1') or not in the states ready, locked, replaying,
  // recording, no chart, no table.
  const char* enabled;
};

TEST(ViewRules, EnablingByState) {
  // Read a row by position: "111001" is off at 3 and 4, so the command is refused while recording
  // and without a chart, but works when locked, replaying or without a table.
  const TEnableCase cases[] = {
      {32885, "100011"}, {32886, "100011"}, {32887, "100011"},  // add table, chart, meter
      {32839, "111101"},                                        // examine
      {32841, "111001"}, {32842, "111001"}, {33117, "111001"}, {33119, "111001"},  // not recording
      {32844, "111001"},                                        // tangent
      {32845, "111101"}, {32846, "111101"}, {32848, "111101"}, {32850, "111101"},
      {33169, "111101"}, {33173, "111101"},                     // auto scroll, auto grow
      {32956, "111111"}, {32960, "111111"}, {33028, "111111"},  // no update rule
      {32790, "110001"}, {32793, "110001"},                     // chart preview and print
      {32791, "110010"}, {32794, "110010"},                     // table preview and print
      {32792, "110011"},                                        // page preview
      {57607, "111111"},
  };
  const std::vector<TViewState> states = EnablingStates();
  for (const TEnableCase& c : cases) {
    for (std::size_t i = 0; i < states.size(); ++i) {
      const TViewCommandUpdate u = ViewCommandUpdate(c.id, states[i]);
      // Handled must hold in each state, also where the command is disabled: a refusal is still an
      // answer.
      EXPECT_TRUE(u.handled) << c.id;
      EXPECT_EQ(u.enabled, c.enabled[i] == '1') << c.id << " in state " << i;
    }
  }
  // An id without a rule comes back as not handled, which a caller can tell from a known command
  // that is disabled.
  EXPECT_FALSE(ViewCommandUpdate(57602, states[0]).handled);
  // The chart's own answer disables an analysis command (the tangent while
  // it cannot be switched).
  TViewState refused = states[0];
  // The state is otherwise ready, so only this flag can turn 32844 off. 33169 does not depend on
  // it and stays enabled.
  refused.chartEnabled = false;
  EXPECT_FALSE(ViewCommandUpdate(32844, refused).enabled);
  EXPECT_TRUE(ViewCommandUpdate(33169, refused).enabled);
}

TEST(ViewRules, CheckMarks) {
  TViewState s = EnablingStates()[0];
  s.chartChecked = true;
  for (UINT id : {32839u, 32844u, 32850u}) {
    EXPECT_TRUE(ViewCommandUpdate(id, s).checked) << id;
  }
  // chartChecked stays true in this copy, which shows that a mark also needs a chart.
  TViewState none = s;
  none.hasChart = false;
  EXPECT_FALSE(ViewCommandUpdate(32839, none).checked);
  // Mode 0 marks neither command, 1 the scroll command and 2 the grow command, so the two marks
  // are never set together.
  struct {
    int mode;
    bool scroll, grow;
  } modes[] = {{0, false, false}, {1, true, false}, {2, false, true}};
  for (const auto& m : modes) {
    s.chartAutoMode = m.mode;
    EXPECT_EQ(ViewCommandUpdate(33169, s).checked, m.scroll) << m.mode;
    EXPECT_EQ(ViewCommandUpdate(33173, s).checked, m.grow) << m.mode;
  }
}

// An empty logLine means that the command does nothing and leaves no log line when its window is
// missing.
struct TStepCase {
  UINT id;
  EViewAction withWindow;  // chart and table present
  const char* logLine;     // without the chart or table it needs
};

TEST(ViewRules, ActionsAndTheLogLineOfEachMissingCase) {
  const char* examine = "在没有Chart的Page上执行了Examine。";
  const char* lineFit = "在没有Chart的Page上执行了LineFit。";
  const TStepCase cases[] = {
      {32839, EViewAction::Chart, examine},
      {32841, EViewAction::Chart, lineFit},
      {32842, EViewAction::Chart, lineFit},
      {33117, EViewAction::Chart, lineFit},
      {33119, EViewAction::Chart, lineFit},
      {32844, EViewAction::Chart, ""},
      {32845, EViewAction::Chart, examine},
      {32846, EViewAction::Chart, examine},
      {32848, EViewAction::Chart, examine},
      {32850, EViewAction::Chart, examine},
      {33169, EViewAction::SetAutoMode, ""},
      {33173, EViewAction::SetAutoMode, ""},
      {32956, EViewAction::TableCopy, "在没有Grid的Page上执行了Copy。"},
      {32960, EViewAction::TablePaste, "在没有Grid的Page上执行了Plaster。"},
      {33028, EViewAction::TableExport, "在没有Grid的Page上执行了Educe。"},
  };
  TViewState present = EnablingStates()[0];
  // Both windows are taken away at once, so one state serves the chart commands and the table
  // commands alike.
  TViewState missing = present;
  missing.hasChart = false;
  missing.hasTable = false;
  for (const TStepCase& c : cases) {
    const TViewCommandStep with = ViewCommandStep(c.id, present);
    EXPECT_TRUE(with.handled) << c.id;
    EXPECT_EQ(with.action, c.withWindow) << c.id;
    // A step that can run must not carry a log line as well; the line belongs to the None action.
    EXPECT_EQ(with.logLine, "") << c.id;
    const TViewCommandStep without = ViewCommandStep(c.id, missing);
    EXPECT_TRUE(without.handled) << c.id;
    EXPECT_EQ(without.action, EViewAction::None) << c.id;
    EXPECT_EQ(without.logLine, c.logLine) << c.id;
  }
  EXPECT_FALSE(ViewCommandStep(57602, present).handled);

  // Chart, table and page commands map to print modes 0, 1 and 2. 57607 names none of them and
  // gives -1, while its step is still Print.
  const struct {
    UINT id;
    EViewAction action;
    int printMode;
  } prints[] = {
      {32790, EViewAction::PreviewChart, 0}, {32793, EViewAction::PrintChart, 0},
      {32791, EViewAction::PreviewTable, 1}, {32794, EViewAction::PrintTable, 1},
      {32792, EViewAction::PreviewPage, 2},  {57607, EViewAction::Print, -1},
  };
  for (const auto& p : prints) {
    EXPECT_EQ(ViewCommandStep(p.id, present).action, p.action) << p.id;
    EXPECT_EQ(PrintModeOfCommand(p.id), p.printMode) << p.id;
  }
}

TEST(ViewRules, AutoModeToggles) {
  TViewState s = EnablingStates()[0];
  // Choosing the mode that is on returns to 0; choosing the other one switches straight over. So
  // 33169 goes from 1 to 0, but from 2 to 1 without passing through 0.
  const struct {
    UINT id;
    int from, to;
  } cases[] = {{33169, 0, 1}, {33169, 1, 0}, {33169, 2, 1},
               {33173, 0, 2}, {33173, 1, 2}, {33173, 2, 0}};
  for (const auto& c : cases) {
    s.chartAutoMode = c.from;
    EXPECT_EQ(ViewCommandStep(c.id, s).autoMode, c.to) << c.id << " from " << c.from;
  }
}

TEST(ViewRules, AddingStopsAtSixOfAKind) {
  const struct {
    UINT id;
    // A pointer to the counter lets one loop set the right count for each kind.
    int TViewState::*count;
    EViewAction add;
    UINT message;
  } kinds[] = {{32885, &TViewState::tableCount, EViewAction::AddTable, IDS_PAGE_GRID_LIMIT},
               {32886, &TViewState::chartCount, EViewAction::AddChart, IDS_PAGE_CHART_LIMIT},
               {32887, &TViewState::meterCount, EViewAction::AddMeter, IDS_PAGE_METER_LIMIT}};
  const std::vector<TViewState> states = EnablingStates();
  for (const auto& k : kinds) {
    TViewState s = states[0];
    // With five present the sixth may still be added; at six the step turns into TooMany with the
    // message for that kind.
    s.*k.count = 5;
    EXPECT_EQ(ViewCommandStep(k.id, s).action, k.add) << k.id;
    s.*k.count = 6;
    const TViewCommandStep full = ViewCommandStep(k.id, s);
    EXPECT_EQ(full.action, EViewAction::TooMany) << k.id;
    EXPECT_EQ(full.messageId, k.message) << k.id;
    // Other kinds do not count.
    TViewState others = states[0];
    // All counters are filled first and the kind's own is cleared after; in the reverse order it
    // would be full too and the add would be refused.
    others.tableCount = others.chartCount = others.meterCount = 6;
    others.*k.count = 0;
    EXPECT_EQ(ViewCommandStep(k.id, others).action, k.add) << k.id;
    // Nothing while replaying or recording.
    EXPECT_EQ(ViewCommandStep(k.id, states[2]).action, EViewAction::None) << k.id;
    EXPECT_EQ(ViewCommandStep(k.id, states[3]).action, EViewAction::None) << k.id;
  }
  // The loop compares names with names and would pass whatever their values, so the numbers
  // themselves are pinned here.
  EXPECT_EQ(IDS_PAGE_GRID_LIMIT, 445u);
  EXPECT_EQ(IDS_PAGE_CHART_LIMIT, 446u);
  EXPECT_EQ(IDS_PAGE_METER_LIMIT, 447u);
}

TEST(ViewRules, TheApplicationsStateReplayIsNotIdle) {
  // The run state and the collecting flag live in global objects, so each is set back after use to
  // keep later tests from seeing it.
  theApp.SetRunState(0);
  EXPECT_TRUE(ViewStateOfApp().idle);
  theApp.SetRunState(2);
  TViewState s = ViewStateOfApp();
  EXPECT_FALSE(s.idle);
  EXPECT_FALSE(s.recording);
  // With these three conditions met and recording already false, the missing idle state is what
  // holds both commands back.
  s.unlocked = s.hasChart = s.hasTable = true;
  EXPECT_FALSE(ViewCommandUpdate(32886, s).enabled);
  EXPECT_FALSE(ViewCommandUpdate(32792, s).enabled);
  // Back to run state 0, so the collecting flag alone has to end the idle state below.
  theApp.SetRunState(0);
  theCollectManager.SetCollectingForTest(TRUE);
  EXPECT_TRUE(ViewStateOfApp().recording);
  EXPECT_FALSE(ViewStateOfApp().idle);
  theCollectManager.SetCollectingForTest(FALSE);
}

// Both rectangles are in the order left, top, right, bottom, and the place is in the same
// coordinates as the drawing area.
struct TPlaceCase {
  const char* name;
  TPrintRect drawing;
  int width, height;  // the snapshot
  TPrintRect place;
};

TEST(ViewRules, SnapshotPlace) {
  // The snapshot keeps its proportions and is centred in the shrunken area. For 300 × 900 on
  // landscape the height 3600 is the limit, the width becomes 1200, and the left edge is 270 +
  // (4860 - 1200) / 2 = 2100. The offset row is the landscape one moved by 100 and 50.
  const TPlaceCase cases[] = {
      // 1000 × 700 fills the width of 4860 × 3600 and is 3402 high.
      {"landscape", {0, 0, 5400, 4000}, 1000, 700, {270, 299, 5130, 3701}},
      // On 3600 × 4860 it fills the width and is 2520 high.
      {"portrait", {0, 0, 4000, 5400}, 1000, 700, {200, 1440, 3800, 3960}},
      {"tall on landscape", {0, 0, 5400, 4000}, 300, 900, {2100, 200, 3300, 3800}},
      {"tall on portrait", {0, 0, 4000, 5400}, 300, 900, {1190, 270, 2810, 5130}},
      {"square on landscape", {0, 0, 5400, 4000}, 500, 500, {900, 200, 4500, 3800}},
      {"square on portrait", {0, 0, 4000, 5400}, 500, 500, {200, 900, 3800, 4500}},
      {"offset", {100, 50, 5500, 4050}, 1000, 700, {370, 349, 5230, 3751}},
  };
  for (const TPlaceCase& c : cases) {
    const TPrintRect p = PlaceSnapshot(c.drawing, c.width, c.height);
    EXPECT_EQ(p, c.place) << c.name << ": " << p.left << "," << p.top << "," << p.right << ","
                          << p.bottom;
    // Whatever the exact place, the snapshot must not reach into the margins.
    const TPrintRect area = ShrinkPrintRect(c.drawing);
    EXPECT_GE(p.left, area.left) << c.name;
    EXPECT_GE(p.top, area.top) << c.name;
    EXPECT_LE(p.right, area.right) << c.name;
    EXPECT_LE(p.bottom, area.bottom) << c.name;
  }
  // A twentieth comes off each side: 270 of the width 5400 and 200 of the height 4000, which
  // leaves 4860 × 3600.
  EXPECT_EQ(ShrinkPrintRect({0, 0, 5400, 4000}), (TPrintRect{270, 200, 5130, 3800}));
  // A snapshot without width has no proportions to keep, so the result is a rectangle of no size.
  const TPrintRect empty = PlaceSnapshot({0, 0, 5400, 4000}, 0, 700);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
}

}  // namespace
