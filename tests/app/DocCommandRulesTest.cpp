// The document's command enabling by table: each command over the states
// that decide it, the calibration items' texts, the page list popup and the
// page positions the page commands move to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "app/DocCommandRules.h"
#include "app/GlobalObjects.h"
#include "data/DataManager.h"
#include "base/StringTable.h"

namespace {

// Idle, unlocked, a collector open, three pages on the second, fixed
// frequency; every case changes what it is about.
TDocCommandState Base() {
  // Fields not set here keep the struct's defaults, and the table leans on them: AutoIdentifyOff
  // expects no check mark without clearing bAutoIdentify, and UnlockLockedWithoutPassword expects
  // a refusal without clearing bHasPassword.
  TDocCommandState s;
  s.bIdle = TRUE;
  s.bOpen = TRUE;
  s.bUnlocked = TRUE;
  s.nPageCount = 3;
  // The index counts from 0, so 1 of 3 has a neighbour on both sides. A case reaches either edge
  // by changing this field alone: 0 for the first page, 2 for the last.
  s.nCurPage = 1;
  s.bWordFound = TRUE;
  s.bHasSampledData = TRUE;
  return s;
}

// The state derives nothing from its other fields, so bIdle is cleared together with bRecording;
// otherwise a case would describe a recording that is also idle.
void Recording(TDocCommandState& s) {
  s.bRecording = TRUE;
  s.bIdle = FALSE;
}
// Sampling mode 4 is never idle.
void Special(TDocCommandState& s) {
  // bRecording is left as it was. A case that needs mode 4 during a recording sets it afterwards,
  // as StopSpecialRecording does.
  s.nMode = 4;
  s.bIdle = FALSE;
}

struct CommandCase {
  // Becomes part of the generated test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  UINT id;
  // Null stands for the base state as it is. Users test it before the call, because calling an
  // empty std::function throws.
  std::function<void(TDocCommandState&)> change;
  BOOL enabled;
  // Compared only for the auto-identify command and the page list's commands; for other commands
  // the value has no effect.
  BOOL checked;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name for a failing
// case, where it would otherwise dump the struct's bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class DocCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(DocCommandTest, EnablesAndChecks) {
  const CommandCase& c = GetParam();
  TDocCommandState s = Base();
  if (c.change) c.change(s);
  // Starting with the mark set gives the unchecked rows their force: AutoIdentifyOff and
  // GotoOtherPageUnchecked fail if the rule leaves bChecked alone instead of clearing it.
  TCommandState out;
  out.bChecked = TRUE;  // the rule sets or clears it when it has one
  ASSERT_TRUE(GetDocCommandUpdate(c.id, s, &out));
  EXPECT_EQ(out.bEnabled, c.enabled);
  // The page list's update pass must keep the current page's mark.
  if (c.id == ID_AUTO_IDENTIFY || (c.id >= ID_GOTO_PAGE_FIRST && c.id <= ID_GOTO_PAGE_LAST))
    EXPECT_EQ(out.bChecked, c.checked);
}

// Most commands have an enabled row and rows that change what disables them. The page commands are
// enabled without regard to the page count: ID_GOTO_PAGE_FIRST + 9 is the tenth page, yet it is
// enabled with three pages. The mark follows nCurPage, so with 1 the command at + 1 is checked and
// the one at + 0 is not. The replaying rows keep bIdle TRUE, so they show that bReplaying alone
// disables none of those commands; FillRunCommandState itself reports a replay as not idle.
const CommandCase kCommands[] = {
    {"PrevOnSecondPage", ID_PREV_PAGE, nullptr, TRUE, FALSE},
    {"PrevOnFirstPage", ID_PREV_PAGE, [](auto& s) { s.nCurPage = 0; }, FALSE, FALSE},
    {"PrevWithoutPage", ID_PREV_PAGE, [](auto& s) { s.nCurPage = -1; }, FALSE, FALSE},
    {"NextOnSecondPage", ID_NEXT_PAGE, nullptr, TRUE, FALSE},
    {"NextOnLastPage", ID_NEXT_PAGE, [](auto& s) { s.nCurPage = 2; }, FALSE, FALSE},
    {"NextOnOnlyPage", ID_NEXT_PAGE, [](auto& s) { s.nPageCount = 1; s.nCurPage = 0; }, FALSE, FALSE},
    {"GotoAlways", ID_GOTO_PAGE_FIRST + 9, [](auto& s) { Recording(s); s.bUnlocked = FALSE; }, TRUE, FALSE},
    {"GotoCurrentPageChecked", ID_GOTO_PAGE_FIRST + 1, nullptr, TRUE, TRUE},
    {"GotoOtherPageUnchecked", ID_GOTO_PAGE_FIRST, nullptr, TRUE, FALSE},
    {"AddPage", ID_ADD_PAGE, nullptr, TRUE, FALSE},
    {"AddPageLocked", ID_ADD_PAGE, [](auto& s) { s.bUnlocked = FALSE; }, FALSE, FALSE},
    {"AddPageRecording", ID_ADD_PAGE, Recording, FALSE, FALSE},
    {"DeletePageSpecialMode", ID_DELETE_PAGE, Special, FALSE, FALSE},
    {"DeletePageReplaying", ID_DELETE_PAGE, [](auto& s) { s.bReplaying = TRUE; }, TRUE, FALSE},
    {"PageNameAlways", ID_PAGE_NAME, [](auto& s) { Recording(s); s.bUnlocked = FALSE; }, TRUE, FALSE},
    {"UnlockUnlocked", ID_UNLOCK, [](auto& s) { s.bHasPassword = TRUE; }, FALSE, FALSE},
    {"UnlockLockedWithoutPassword", ID_UNLOCK, [](auto& s) { s.bUnlocked = FALSE; }, FALSE, FALSE},
    {"UnlockLockedWithPassword", ID_UNLOCK,
     [](auto& s) { s.bUnlocked = FALSE; s.bHasPassword = TRUE; }, TRUE, FALSE},
    {"PropertiesUnlocked", ID_PROPERTIES, Recording, TRUE, FALSE},
    {"PropertiesLocked", ID_PROPERTIES, [](auto& s) { s.bUnlocked = FALSE; }, FALSE, FALSE},
    {"AutoIdentifyOn", ID_AUTO_IDENTIFY, [](auto& s) { s.bAutoIdentify = TRUE; }, TRUE, TRUE},
    {"AutoIdentifyOff", ID_AUTO_IDENTIFY, nullptr, TRUE, FALSE},
    {"AutoIdentifyOnRecording", ID_AUTO_IDENTIFY,
     [](auto& s) { s.bAutoIdentify = TRUE; Recording(s); }, FALSE, FALSE},
    {"ChooseSensorsAutoOff", ID_CHOOSE_SENSORS, nullptr, TRUE, FALSE},
    {"ChooseSensorsAutoOn", ID_CHOOSE_SENSORS, [](auto& s) { s.bAutoIdentify = TRUE; }, FALSE, FALSE},
    {"SamplingIdle", ID_ACQ_SAMPLING, [](auto& s) { s.bOpen = FALSE; s.bUnlocked = FALSE; }, TRUE, FALSE},
    {"SamplingSpecialMode", ID_ACQ_SAMPLING, Special, FALSE, FALSE},
    {"ConfigureDataRecording", ID_CONFIGURE_DATA, Recording, FALSE, FALSE},
    {"StartIdleOpen", ID_ACQ_START, nullptr, TRUE, FALSE},
    {"StartClosed", ID_ACQ_START, [](auto& s) { s.bOpen = FALSE; }, FALSE, FALSE},
    {"StartManualRecording", ID_ACQ_START, [](auto& s) { s.nMode = 2; Recording(s); }, FALSE, FALSE},
    {"StartReplaying", ID_ACQ_START, [](auto& s) { s.bReplaying = TRUE; }, TRUE, FALSE},
    {"StopIdle", ID_ACQ_STOP, nullptr, FALSE, FALSE},
    {"StopRecording", ID_ACQ_STOP, Recording, TRUE, FALSE},
    {"StopRecordingClosed", ID_ACQ_STOP, [](auto& s) { Recording(s); s.bOpen = FALSE; }, FALSE, FALSE},
    {"StopSpecialRecording", ID_ACQ_STOP, [](auto& s) { Special(s); s.bRecording = TRUE; }, FALSE, FALSE},
    {"RecordManualRecording", ID_ACQ_RECORD, [](auto& s) { s.nMode = 2; Recording(s); }, TRUE, FALSE},
    {"RecordManualIdle", ID_ACQ_RECORD, [](auto& s) { s.nMode = 2; }, FALSE, FALSE},
    {"RecordFixedRecording", ID_ACQ_RECORD, Recording, FALSE, FALSE},
    {"ZeroOpen", ID_ACQ_ZERO, Recording, TRUE, FALSE},
    {"ZeroClosed", ID_ACQ_ZERO, [](auto& s) { s.bOpen = FALSE; }, FALSE, FALSE},
    {"ZeroSpecialMode", ID_ACQ_ZERO, Special, FALSE, FALSE},
    {"SaveCollected", ID_SAVE_COLLECTED, nullptr, TRUE, FALSE},
    {"SaveCollectedEmpty", ID_SAVE_COLLECTED, [](auto& s) { s.bHasSampledData = FALSE; }, FALSE, FALSE},
    {"SaveCollectedRecording", ID_SAVE_COLLECTED, Recording, FALSE, FALSE},
    {"ClearCollectedReplaying", ID_CLEAR_COLLECTED, [](auto& s) { s.bReplaying = TRUE; }, TRUE, FALSE},
    {"ClearCollectedSpecial", ID_CLEAR_COLLECTED, Special, FALSE, FALSE},
    {"ReplayIdle", ID_REPLAY, [](auto& s) { s.bOpen = FALSE; }, TRUE, FALSE},
    {"ReplayRecording", ID_REPLAY, Recording, FALSE, FALSE},
    {"Report", ID_REPORT, nullptr, TRUE, FALSE},
    {"ReportWithoutWordProcessor", ID_REPORT, [](auto& s) { s.bWordFound = FALSE; }, FALSE, FALSE},
    {"ReportRecording", ID_REPORT, Recording, FALSE, FALSE},
};

INSTANTIATE_TEST_SUITE_P(Table, DocCommandTest, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocCommandRules, OtherCommandsAreNotTheDocuments) {
  TDocCommandState s = Base();
  // 33033 and 33044 lie directly outside the page commands, which run from 33034 to 33043, so a
  // range check off by one at either end fails here.
  for (UINT id : {57600u, 57603u, 33168u, 32846u, 33044u, 33033u, 33148u, 33153u, 0u}) {
    TCommandState out;
    // 7 is neither TRUE nor FALSE, so a write of either value to the output would show, even
    // though the function returns FALSE.
    out.bEnabled = 7;
    EXPECT_FALSE(GetDocCommandUpdate(id, s, &out)) << id;
    EXPECT_EQ(out.bEnabled, 7) << id;
    EXPECT_FALSE(IsDocCommand(id)) << id;
  }
}

TEST(DocCommandRules, CalibrationItemsNameTheirSensor) {
  ResetStringTable();
  TDocCommandState s = Base();
  // Only channel 0 has all its flags set, so it is the only one that can be enabled. Channel 2
  // keeps its defaults and gives the bare "CH3": the index counts from 0, the text from 1.
  s.channels[0] = {TRUE, "电压", TRUE, TRUE};
  s.channels[1] = {TRUE, "温度", FALSE, TRUE};   // range without standards
  s.channels[3] = {TRUE, "力", TRUE, FALSE};     // no data column
  struct Case {
    int channel;
    std::function<void(TDocCommandState&)> change;
    const char* text;
    BOOL enabled;
  };
  const Case cases[] = {
      {0, nullptr, "CH1:电压", TRUE},
      {0, Recording, "CH1:电压", FALSE},
      {0, [](auto& st) { st.bReplaying = TRUE; }, "CH1:电压", TRUE},
      {1, nullptr, "CH2:温度", FALSE},
      {2, nullptr, "CH3", FALSE},
      {3, nullptr, "CH4:力", FALSE},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy; otherwise the recording of the second case would still
    // disable channel 0 in the third.
    TDocCommandState st = s;
    if (c.change) c.change(st);
    TCommandState out;
    ASSERT_TRUE(GetDocCommandUpdate(ID_CALIBRATE_FIRST + c.channel, st, &out));
    EXPECT_TRUE(out.bHasText);
    EXPECT_EQ(out.strText, c.text);
    EXPECT_EQ(out.bEnabled, c.enabled) << c.text;
  }
}

TEST(DocCommandRules, PageListCarriesTenCommandsAndCheckTheCurrentPage) {
  ResetStringTable();
  std::vector<std::string> names;
  for (int i = 1; i <= 11; ++i) names.push_back("页面" + std::to_string(i));
  // Eleven pages are one more than the commands there are, and the current index 10 is that extra
  // page. Its item must therefore be checked and disabled at once, which shows that the two flags
  // are decided separately.
  const std::vector<TPageMenuItem> items = BuildPageMenu(names, 10);
  ASSERT_EQ(items.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(items[i].nId, 33034u + i);
    EXPECT_EQ(items[i].strText, "页" + std::to_string(i + 1) + ":页面" + std::to_string(i + 1));
    EXPECT_EQ(items[i].bChecked, i == 10);
    EXPECT_EQ(items[i].bEnabled, i < 10) << i;
    // The status bar's prompt of the page commands, none after them.
    EXPECT_EQ(items[i].strPrompt, i < 10 ? "显示页面" + std::to_string(i + 1) : std::string()) << i;
  }
  // The eleventh item's command is no document command either.
  EXPECT_EQ(items[10].nId, 33044u);
  EXPECT_FALSE(IsDocCommand(items[10].nId));
  EXPECT_TRUE(BuildPageMenu({}, -1).empty());
  EXPECT_EQ(BuildPageMenu({"实验页面"}, 0)[0].strText, "页1:实验页面");
  // Prompts exist only for the ten page commands: the id just before the range gives an empty
  // text, and the last one, 33043, gives page 10.
  EXPECT_EQ(PageCommandPrompt(33033), "");
  EXPECT_EQ(PageCommandPrompt(33043), "显示页面10");
}

TEST(DocCommandRules, PagePositions) {
  struct Goto {
    UINT id;
    int count;
    int index;
  };
  // The index is the id less 33034, held to the last page: 33043 gives 9, which stays 9 with
  // eleven pages but becomes 2 with three. Without pages the result is -1.
  for (const Goto& c : {Goto{33034, 3, 0}, Goto{33036, 3, 2}, Goto{33043, 3, 2}, Goto{33043, 11, 9},
                        Goto{33034, 0, -1}})
    EXPECT_EQ(GotoPageIndex(c.id, c.count), c.index) << c.id << " of " << c.count;
  struct Delete {
    int cur;
    int count;
    // An index in the numbering before the page is removed: deleting page 1 of 3 gives 2, which
    // exists only while all three are still there. -1 means no page to move to, for an only page,
    // an empty list or a current index outside the list.
    int next;
  };
  // The last of three leaves the second; the first leaves the second too.
  for (const Delete& c : {Delete{2, 3, 1}, Delete{0, 3, 1}, Delete{1, 3, 2}, Delete{0, 1, -1},
                          Delete{0, 0, -1}, Delete{3, 3, -1}})
    EXPECT_EQ(PageAfterDelete(c.cur, c.count), c.next) << c.cur << " of " << c.count;
}

TEST(DocCommandRules, AddedPagePosition) {
  struct Add {
    int choice, cur, count, at;
  };
  // Choice 0 appends, 1 inserts before the current page and 2 after it, so with page 1 of 3
  // current the positions are 3, 1 and 2. A current index outside the list (-1 of 2, 5 of 3) falls
  // back to the end, so the result stays within 0 to count.
  for (const Add& c : {Add{0, 1, 3, 3}, Add{1, 1, 3, 1}, Add{2, 1, 3, 2}, Add{2, 2, 3, 3},
                       Add{1, 0, 1, 0}, Add{1, -1, 2, 2}, Add{2, 5, 3, 3}})
    EXPECT_EQ(AddedPagePosition(c.choice, c.cur, c.count), c.at)
        << c.choice << " at " << c.cur << " of " << c.count;
}

// The sampling sheet: the photogate page alone unless the photogate counts
// (timing mode 4); otherwise the trigger page only with a sensor, and the
// mode's page first (a mode without a page opens the first).
TEST(DocCommandRules, SamplingSheetPages) {
  struct Sheet {
    int sensors, photogates, timing, mode;
    std::vector<ESamplingSheetPage> pages;
    // An index into pages, not a mode. Mode 2 starts at 2 in the full list but at 1 in the list
    // without the trigger page, where modes 1 and 4 are expected at 1 as well.
    int start;
  };
  const std::vector<ESamplingSheetPage> all = {SHEET_TIMER, SHEET_TRIGGER, SHEET_REC};
  const std::vector<ESamplingSheetPage> bare = {SHEET_TIMER, SHEET_REC};
  const std::vector<ESamplingSheetPage> gdm = {SHEET_GDM};
  for (const Sheet& c : {Sheet{0, 0, 0, 0, bare, 0}, Sheet{0, 0, 0, 1, bare, 1}, Sheet{0, 0, 0, 2, bare, 1},
                         Sheet{0, 0, 0, 4, bare, 1}, Sheet{2, 0, 0, 0, all, 0}, Sheet{2, 0, 0, 1, all, 1},
                         Sheet{2, 0, 0, 2, all, 2}, Sheet{2, 0, 0, 3, all, 0}, Sheet{2, 0, 0, 4, all, 0},
                         Sheet{1, 1, 0, 3, gdm, 0}, Sheet{2, 1, 3, 0, gdm, 0}, Sheet{1, 1, 4, 2, all, 2}})
    EXPECT_EQ(PlanSamplingSheet(c.sensors, c.photogates, c.timing, c.mode), (TSamplingSheetPlan{c.pages, c.start}))
        << c.sensors << " " << c.photogates << " " << c.timing << " " << c.mode;
}

// The run state comes from the application and the controller: neither a
// replay (its data may not change under it) nor a recording is idle.
TEST(DocCommandRules, RunStateFromTheApplication) {
  // The application and the controller are shared by every test in the process. The destructor
  // puts both back to rest even if the test is left early, so later tests don't find a replay or a
  // recording running.
  struct Restore {
    ~Restore() {
      theApp.SetRunState(0);
      theCollectManager.SetCollectingForTest(FALSE);
    }
  } restore;
  TDocCommandState s;
  s.bUnlocked = TRUE;
  theApp.SetRunState(2);
  FillRunCommandState(&s);
  EXPECT_FALSE(s.bIdle);
  EXPECT_TRUE(s.bReplaying);
  EXPECT_FALSE(s.bRecording);
  EXPECT_TRUE(s.bUnlocked);  // the document's part stays
  theApp.SetRunState(1);
  theCollectManager.SetCollectingForTest(TRUE);
  // The same state is filled a second time, so bRecording, FALSE after the replay, has to be
  // overwritten and not merely kept.
  FillRunCommandState(&s);
  EXPECT_FALSE(s.bIdle);
  EXPECT_TRUE(s.bRecording);
  EXPECT_EQ(s.nMode, theCollectManager.GetMode());
  // Holds only while the controller has no sensors: this test adds none and relies on earlier ones
  // having left none behind.
  for (const TChannelCommandState& c : s.channels) EXPECT_FALSE(c.bHasSensor);
}

}  // namespace
