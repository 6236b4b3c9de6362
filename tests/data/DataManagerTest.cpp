// The data manager: history groups and their names, deleting and emptying,
// the data part of the document and its refusals, formulas after loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "base/MessageService.h"
#include "base/StringTable.h"
#include "data/ColumnIndex.h"
#include "data/DataID.h"
#include "data/ExprParser.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

using namespace formulatest;
using datatest::Hex;

namespace {

class DataManagerTest : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    m_scope = std::make_unique<CMessageServiceScope>(&m_messages);
  }
  void TearDown() override {
    m_scope.reset();
    FormulaTest::TearDown();
  }

  // The column A (1, 2, 3) and formulas F1 to Fn in the live group, each
  // its neighbour plus 1: forward F1 reads A and Fi reads Fi-1; backward
  // Fn reads A and Fi reads Fi+1, so each formula names a column after it.
  void MakeChain(int n, bool backward) {
    AddColumn(Live(), "A", {1, 2, 3});
    std::vector<CDataItem*> chain;
    for (int i = 1; i <= n; ++i) chain.push_back(AddFormula(Live(), "F" + std::to_string(i), "0"));
    for (int k = 0; k < n; ++k) {
      const int i = backward ? n - k : k + 1;
      const int read = backward ? i + 1 : i - 1;
      const std::string name = read == 0 || read > n ? "A" : "F" + std::to_string(read);
      ASSERT_TRUE(SetFormula(chain[static_cast<std::size_t>(i - 1)], "\"" + name + "\"+1"));
    }
  }

  // The texts the data manager showed the user.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const auto& shown : m_messages.GetShown()) texts.push_back(shown.text);
    return texts;
  }

  static std::vector<std::string> GroupNames() {
    std::vector<std::string> names;
    for (CDataGroup* g : theDataManager.GetGroups()) names.push_back(g->GetName());
    return names;
  }

  static std::vector<BYTE> Store() {
    CArchive ar;
    theDataManager.Serialize(ar);
    return ar.GetBuffer();
  }

  static void Load(const std::vector<BYTE>& bytes) {
    theDataManager.RemoveAll();
    CArchive ar(bytes.data(), bytes.size());
    theDataManager.Serialize(ar);
  }

  CScriptedMessages m_messages;
  std::unique_ptr<CMessageServiceScope> m_scope;
};

TEST_F(DataManagerTest, LiveGroupIsElementZero) {
  EXPECT_TRUE(theDataManager.GetLiveGroup()->IsLiveGroup());
  EXPECT_EQ(theDataManager.GetLiveGroup()->GetName(), "当前");
  EXPECT_EQ(Live()->GetIndex(), 0);
  theDataManager.CreateLiveGroup();  // not when there is one
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  theDataManager.RemoveAll();
  EXPECT_THROW(theDataManager.GetLiveGroup(), CInvalidArgException);
  theDataManager.CreateLiveGroup();
  EXPECT_EQ(Live()->GetItemCount(), 2);  // with its default columns
}

TEST_F(DataManagerTest, HistoryGroupsMoveSampledDataAndTakeFreeNames) {
  CDataItem* t = AddColumn(Live(), "t", {0, 1}, DT_TIME);
  CDataItem* n = AddColumn(Live(), "N", {5, 6});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* h1 = theDataManager.GetGroup(1);
  EXPECT_EQ(h1->GetName(), "历史1");
  EXPECT_EQ(h1->GetIndex(), 1);
  EXPECT_EQ(t->GetCount(), 0);  // the readings moved into the copy
  EXPECT_EQ(n->GetCount(), 2);
  EXPECT_EQ(h1->FindItemBySymbol("t")->GetType(), DT_NUMBER);
  EXPECT_EQ(Values(h1->FindItemBySymbol("t")), (std::vector<double>{0, 1}));
  EXPECT_EQ(theDataManager.GetItemCount(), 4);

  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  theDataManager.DeleteGroupAt(1);
  // "历史2" (two groups before the new one) is taken: the next free one.
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"当前", "历史2", "历史3"}));
  EXPECT_EQ(theDataManager.FindGroup("历史3"), theDataManager.GetGroup(2));
  EXPECT_EQ(theDataManager.FindGroup("历史1"), nullptr);
}

// Kept as history, a recording takes the values typed at its records with
// its readings: the live group's hand-entered columns are empty afterwards,
// the copy holds them; a plain number column is copied and stays.
TEST_F(DataManagerTest, AHistoryGroupTakesTheValuesTypedAtTheRecords) {
  CDataItem* t = AddColumn(Live(), "t", {0, 1, 2}, DT_TIME);
  CDataItem* v = AddColumn(Live(), "V", {0, 5, 10});
  v->SetPromptInput(TRUE);
  CDataItem* n = AddColumn(Live(), "N", {4});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* h1 = theDataManager.GetGroup(1);
  EXPECT_EQ(t->GetCount(), 0);
  EXPECT_EQ(v->GetCount(), 0);
  EXPECT_EQ(Values(n), (std::vector<double>{4}));
  EXPECT_EQ(Values(h1->FindItemBySymbol("V")), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(Values(h1->FindItemBySymbol("N")), (std::vector<double>{4}));
}

TEST_F(DataManagerTest, TwentyGroupsAtMost) {
  for (int i = 1; i < CDataManager::MAX_GROUPS; ++i) {
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  }
  EXPECT_TRUE(Notices().empty());
  EXPECT_FALSE(theDataManager.AddHistoryGroup(0));
  EXPECT_EQ(Notices(), (std::vector<std::string>{LoadStr(416)}));
  EXPECT_EQ(m_messages.GetShown()[0].type, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(theDataManager.GetGroupCount(), 20);
  EXPECT_EQ(theDataManager.GetGroup(19)->GetName(), "历史19");
}

TEST_F(DataManagerTest, GroupNamesMustBeFreeAndNotBlank) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* h1 = theDataManager.GetGroup(1);
  std::string proposal;
  EXPECT_TRUE(theDataManager.CheckGroupName(" 甲 ", &proposal));
  EXPECT_EQ(proposal, "");
  EXPECT_FALSE(theDataManager.CheckGroupName("  ", &proposal));
  EXPECT_EQ(proposal, "新数据组_1");
  EXPECT_FALSE(theDataManager.CheckGroupName("历史1", &proposal));
  EXPECT_EQ(proposal, "历史1_1");
  EXPECT_FALSE(h1->SetName("当前"));
  EXPECT_TRUE(h1->SetName("历史1"));
  EXPECT_TRUE(h1->SetName("第一次"));
  EXPECT_EQ(h1->GetName(), "第一次");
}

TEST_F(DataManagerTest, FindsColumnsByIdentityAcrossGroups) {
  CDataItem* a = AddColumn(Live(), "A", {1});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataItem* copy = theDataManager.GetGroup(1)->FindItemBySymbol("A");
  EXPECT_EQ(theDataManager.FindItemById(a->GetID()), a);
  EXPECT_EQ(theDataManager.FindItemById(copy->GetID()), copy);
  CDataID unknown(TRUE);
  EXPECT_EQ(theDataManager.FindItemById(&unknown), nullptr);
  EXPECT_TRUE(theDataManager.HoldsItem(copy));
  EXPECT_EQ(theDataManager.FindItemByVarName(CExprParser::ItemVarName(copy)), copy);
}

TEST_F(DataManagerTest, DeletingAGroupRemovesDependentFormulasElsewhere) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* h1 = theDataManager.GetGroup(1);
  CDataItem* v = AddColumn(h1, "V", {1, 2});
  AddColumn(Live(), "A", {1, 2});
  AddFormula(Live(), "F", "\"历史1:V\"*\"A\"");
  AddFormula(h1, "G", "\"V\"+1");
  ASSERT_EQ(Live()->GetItemCount(), 2);

  datatest::CRecordingObserver window;
  v->AddObserver(&window);
  theDataManager.DeleteGroupAt(1);
  EXPECT_EQ(window.m_events.back().code, DC_ITEMREMOVED);
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  EXPECT_EQ(Live()->GetItemCount(), 1);
  EXPECT_EQ(Live()->FindItemBySymbol("F"), nullptr);

  EXPECT_THROW(theDataManager.DeleteGroupAt(1), CInvalidArgException);
  EXPECT_THROW(theDataManager.DeleteGroupAt(0), CInvalidArgException);
  EXPECT_EQ(Live()->GetItemCount(), 1);
  CDataGroup stray;
  theDataManager.DeleteGroup(&stray);  // not held: nothing
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
}

TEST_F(DataManagerTest, EmptyingLeavesFormulasNothingToTouch) {
  AddColumn(Live(), "A", {1, 2});
  AddFormula(Live(), "F", "\"A\"*2");
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  AddFormula(Live(), "G", "\"历史1:F\"+\"F\"");
  datatest::CRecordingObserver window;
  Live()->FindItemBySymbol("A")->AddObserver(&window);
  m_doc.m_nMarks = 0;
  theDataManager.RemoveAll();
  EXPECT_EQ(theDataManager.GetGroupCount(), 0);
  EXPECT_GT(m_doc.m_nMarks, 0);
  EXPECT_TRUE(window.m_events.empty());  // observers dropped without a word
}

// ---- the data part ------------------------------------------------------------

TEST_F(DataManagerTest, DataPartFramesTheGroupsAsObjects) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  std::vector<BYTE> bytes = Store();
  const std::vector<BYTE> head = Hex(
      "02 00 00 00"                                   // two groups
      "FF FF 01 00 0C 00 43 44 61 74 61 47 72 6F 75 70 52 54"  // CDataGroupRT
      "04 B5 B1 C7 B0");                              // "当前" in CP936
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + head.size()), head);
  const std::vector<BYTE> history = Hex(
      "FF FF 01 00 0A 00 43 44 61 74 61 47 72 6F 75 70"  // CDataGroup
      "05 C0 FA CA B7 31");                              // "历史1"
  auto at = std::search(bytes.begin(), bytes.end(), history.begin(), history.end());
  EXPECT_NE(at, bytes.end());
}

TEST_F(DataManagerTest, LoadingRecompilesFormulasAgainstTheLoadedColumns) {
  AddColumn(Live(), "A", {1, 2, 3});
  AddFormula(Live(), "F", "\"A\"*2");
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  AddFormula(Live(), "G", "\"历史1:A\"+\"F\"");
  AddFormula(Live(), "D", "derivate(\"F\",\"A\")");
  const std::vector<BYTE> bytes = Store();

  Load(bytes);
  ASSERT_EQ(theDataManager.GetGroupCount(), 2);
  CDataGroup* h1 = theDataManager.GetGroup(1);
  CDataItem* a = Live()->FindItemBySymbol("A");
  CDataItem* g = Live()->FindItemBySymbol("G");
  CDataItem* d = Live()->FindItemBySymbol("D");
  CDataItem* hf = h1->FindItemBySymbol("F");
  ASSERT_EQ(g->GetSources().size(), 2u);
  EXPECT_TRUE(g->GetSources()[0].source == h1->FindItemBySymbol("A") ||
              g->GetSources()[1].source == h1->FindItemBySymbol("A"));
  EXPECT_EQ(hf->GetExpression(), "\"历史1:A\"*2");
  ASSERT_EQ(hf->GetSources().size(), 1u);
  EXPECT_EQ(hf->GetSources()[0].source, h1->FindItemBySymbol("A"));
  EXPECT_EQ(d->GetExprKind(), EXPR_DERIVATIVE);
  EXPECT_NEAR(d->GetValue(1), 2.0, 1e-12);

  // The loaded formulas are live again.
  a->SetValue(0, 10);
  EXPECT_EQ(Live()->FindItemBySymbol("F")->GetValue(0), 20);
  EXPECT_EQ(g->GetValue(0), 21);
}

// A renamed column's new name is what its formulas save, so the document
// reopens with every formula reading the column it read.
TEST_F(DataManagerTest, ARenamedSourceStillFeedsItsFormulaAfterReopening) {
  CDataItem* u = AddColumn(Live(), "U", {1, 2, 3});
  AddFormula(Live(), "F", "2*\"U\"");
  ASSERT_TRUE(u->SetSymbol("V", FALSE));
  const std::vector<BYTE> bytes = Store();
  // The saved text names V, in the archive's string form (length, bytes).
  const std::string saved = std::string("\x05") + "2*\"V\"";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), saved.begin(), saved.end()), bytes.end());

  Load(bytes);
  CDataItem* v = Live()->FindItemBySymbol("V");
  CDataItem* f = Live()->FindItemBySymbol("F");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetExpression(), "2*\"V\"");
  ASSERT_EQ(f->GetSources().size(), 1u);
  EXPECT_EQ(f->GetSources()[0].source, v);
  v->SetValue(1, 100);
  EXPECT_EQ(f->GetValue(1), 200);
}

TEST_F(DataManagerTest, FormulaNamingAMissingColumnKeepsItsSavedValues) {
  AddColumn(Live(), "A", {1, 2});
  CDataItem* f = AddFormula(Live(), "F", "\"A\"*2");
  TDataItemTestAccess::SetExpression(*f, "\"Z\"*2");  // as written by a document whose Z is gone
  const std::vector<BYTE> bytes = Store();
  Load(bytes);
  CDataItem* loaded = Live()->FindItemBySymbol("F");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Values(loaded), (std::vector<double>{2, 4}));
  EXPECT_TRUE(loaded->GetSources().empty());
}

// Loading compiles every formula again. Each one defines as variables only
// the columns its text names, so a document of many formula columns costs
// what its formulas are long, not their number times the columns.
TEST_F(DataManagerTest, LoadingDefinesOnlyTheColumnsEachFormulaNames) {
  constexpr int kFormulas = 300;
  AddColumn(Live(), "A", {1, 2, 3});
  AddColumn(Live(), "B", {4, 5, 6});
  for (int i = 0; i < kFormulas; ++i) {
    AddFormula(Live(), "F" + std::to_string(i), i % 2 ? "\"A\"*2" : "\"A\"+\"B\"+\"A\"");
  }
  const std::vector<BYTE> bytes = Store();

  const long long before = CExprParser::GetItemVarDefineCount();
  Load(bytes);
  const long long defined = CExprParser::GetItemVarDefineCount() - before;

  // One or two names per formula; every column for every formula made
  // about kFormulas^2.
  EXPECT_EQ(defined, kFormulas / 2 * 1 + kFormulas / 2 * 2);
  ASSERT_EQ(Live()->GetItemCount(), kFormulas + 2);
  EXPECT_EQ(Live()->FindItemBySymbol("F1")->GetValue(2), 6);
  EXPECT_EQ(Live()->FindItemBySymbol("F0")->GetValue(2), 12);
  EXPECT_EQ(Live()->FindItemBySymbol("F0")->GetSources().size(), 2u);
}

// A chain of formula columns over "A" (three rows): F1 reads "A" and each
// later column the one before it, or, backward, F<n> reads "A" and each
// earlier column the one after it, so that the file holds every column
// before the one it reads. Loading finds each quoted name and each column
// read through one index, not a walk over every column, and computes each
// column once: compiled in the file's order, a backward column computed
// again at every column further down the chain.
TEST_F(DataManagerTest, LoadingAChainFindsAndComputesEachColumnOnce) {
  constexpr int kChain = 300;
  constexpr int kRows = 3;
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    Live()->RemoveAll(FALSE);
    ASSERT_NO_FATAL_FAILURE(MakeChain(kChain, backward));
    const std::vector<BYTE> bytes = Store();

    const long long visits = GetColumnVisitCount();
    const long long rows = CDataTypeExpr::GetEvaluatedRowCount();
    Load(bytes);
    // Building the index looks at each column once; the walks, at about
    // kChain^2 / 2.
    EXPECT_LE(GetColumnVisitCount() - visits, kChain + 1);
    EXPECT_EQ(CDataTypeExpr::GetEvaluatedRowCount() - rows, kChain * kRows);

    ASSERT_EQ(Live()->GetItemCount(), kChain + 1);
    for (const int i : {1, kChain / 2, kChain}) {
      const double steps = backward ? kChain + 1 - i : i;
      EXPECT_EQ(Values(Live()->FindItemBySymbol("F" + std::to_string(i))),
                (std::vector<double>{1 + steps, 2 + steps, 3 + steps}))
          << "F" << i;
    }
    // The loaded formulas are live again.
    Live()->FindItemBySymbol("A")->SetValue(0, 10);
    EXPECT_EQ(Live()->FindItemBySymbol(backward ? "F1" : "F" + std::to_string(kChain))->GetValue(0),
              10 + kChain);
  }
}

// The same chains kept as a history group: the copy compiles its formulas
// as the load does, through one index and each column computed once, and
// each copied formula reads its own group's columns, not the live group's.
TEST_F(DataManagerTest, KeepingAChainFindsAndComputesEachColumnOnce) {
  constexpr int kChain = 300;
  constexpr int kRows = 3;
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    while (theDataManager.GetGroupCount() > 1) theDataManager.DeleteGroupAt(1);
    Live()->RemoveAll(FALSE);
    ASSERT_NO_FATAL_FAILURE(MakeChain(kChain, backward));

    const long long visits = GetColumnVisitCount();
    const long long rows = CDataTypeExpr::GetEvaluatedRowCount();
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
    // An index over both groups looks at each of their columns once.
    EXPECT_LE(GetColumnVisitCount() - visits, 2 * (kChain + 1));
    EXPECT_EQ(CDataTypeExpr::GetEvaluatedRowCount() - rows, kChain * kRows);

    CDataGroup* history = theDataManager.GetGroup(1);
    ASSERT_EQ(history->GetItemCount(), kChain + 1);
    const std::string last = backward ? "F1" : "F" + std::to_string(kChain);
    const std::string next = backward ? "F2" : "F" + std::to_string(kChain - 1);
    EXPECT_EQ(history->FindItemBySymbol(last)->GetExpression(), "\"" + history->GetName() + ":" + next + "\"+1");
    for (const int i : {1, kChain / 2, kChain}) {
      const double steps = backward ? kChain + 1 - i : i;
      EXPECT_EQ(Values(history->FindItemBySymbol("F" + std::to_string(i))),
                (std::vector<double>{1 + steps, 2 + steps, 3 + steps}))
          << "F" << i;
    }
    // The copy's chain follows the copy's "A"; the live chain, the live one.
    history->FindItemBySymbol("A")->SetValue(0, 10);
    EXPECT_EQ(history->FindItemBySymbol(last)->GetValue(0), 10 + kChain);
    EXPECT_EQ(Live()->FindItemBySymbol(last)->GetValue(0), 1 + kChain);
    Live()->FindItemBySymbol("A")->SetValue(0, 20);
    EXPECT_EQ(Live()->FindItemBySymbol(last)->GetValue(0), 20 + kChain);
    EXPECT_EQ(history->FindItemBySymbol(last)->GetValue(0), 10 + kChain);
  }
}

// A formula of many quotes beside a column of a long name: a stretch across
// quotes is looked up only when some name holds that many quotes, so the
// lookups cost what the text is long, not its quotes times the longest
// name.
TEST_F(DataManagerTest, AFormulaOfManyQuotesCostsWhatItIsLong) {
  const std::string longName(2000, 'x');
  AddColumn(Live(), longName, {1, 2, 3});
  AddColumn(Live(), "A", {1, 2, 3});
  CDataItem* f = AddFormula(Live(), "F", "\"A\"*2");
  const std::string text = "\"A\"+" + std::string(4000, '"') + "\"" + longName + "\"";
  TDataItemTestAccess::SetExpression(*f, text);
  const std::vector<BYTE> bytes = Store();

  const long long looked = CExprParser::GetQuotedNameBytes();
  Load(bytes);
  EXPECT_LE(CExprParser::GetQuotedNameBytes() - looked, static_cast<long long>(2 * text.size()));
  f = Live()->FindItemBySymbol("F");
  EXPECT_EQ(f->GetExpression(), text);
  EXPECT_EQ(Values(f), (std::vector<double>{2, 4, 6}));  // refused, its values kept
}

// A circle of formulas in a file (the program refuses one as it is typed):
// the formulas compile in the file's order, so the column that closes the
// circle is the one refused and keeps its saved values.
TEST_F(DataManagerTest, LoadedCircleRefusesTheColumnThatClosesIt) {
  AddColumn(Live(), "A", {1, 2, 3});
  CDataItem* f1 = AddFormula(Live(), "F1", "0");
  CDataItem* f2 = AddFormula(Live(), "F2", "\"A\"*2");
  ASSERT_TRUE(SetFormula(f1, "\"F2\"+1"));
  TDataItemTestAccess::SetExpression(*f2, "\"F1\"*2");
  const std::vector<BYTE> bytes = Store();

  Load(bytes);
  f1 = Live()->FindItemBySymbol("F1");
  f2 = Live()->FindItemBySymbol("F2");
  ASSERT_EQ(f1->GetSources().size(), 1u);
  EXPECT_EQ(f1->GetSources()[0].source, f2);
  EXPECT_TRUE(f2->GetSources().empty());
  EXPECT_EQ(Values(f2), (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(Values(f1), (std::vector<double>{3, 5, 7}));
}

// A data part of text columns each with one cell at the last row: loading
// it, and copying the live group into a history group, keeps one cell per
// column, not 40001 slots each; saving it gives back the bytes read.
TEST_F(DataManagerTest, TextCellsAtTheLastRowCostOneCellEach) {
  constexpr int kColumns = 200;
  const std::string marker = "cell@40000";
  for (int i = 0; i < kColumns; ++i) {
    auto item = std::make_unique<CDataItem>(Live(), DT_TEXT);
    item->GetDataType()->SetTextAt(item.get(), 0, marker);
    Live()->AddItem(std::move(item));
  }
  // Written at row 0, the rows are then set to 40000 in the bytes.
  std::vector<BYTE> body = Store();
  std::vector<BYTE> cell = Hex("00000000 0a");
  cell.insert(cell.end(), marker.begin(), marker.end());
  int patched = 0;
  for (auto it = body.begin();
       (it = std::search(it, body.end(), cell.begin(), cell.end())) != body.end(); ++patched) {
    const std::vector<BYTE> row = Hex("409c0000");
    it = std::copy(row.begin(), row.end(), it);
  }
  ASSERT_EQ(patched, kColumns);

  Load(body);
  ASSERT_EQ(Live()->GetItemCount(), kColumns);
  std::size_t held = 0;
  for (CDataItem* item : Live()->GetItems()) {
    held += item->GetHeldSlotCount();
    EXPECT_EQ(item->GetCount(), 40001);
  }
  EXPECT_EQ(held, static_cast<std::size_t>(kColumns));
  EXPECT_EQ(Store(), body);

  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  held = 0;
  std::string text;
  for (CDataItem* item : theDataManager.GetGroup(1)->GetItems()) {
    held += item->GetHeldSlotCount();
    item->GetText(40000, text);
    EXPECT_EQ(text, marker);
  }
  EXPECT_EQ(held, static_cast<std::size_t>(kColumns));
}

struct TRefusal {
  const char* m_pszName;
  int m_nCount;
  int m_nNullAt;      // -1: none
  bool m_bHistoryFirst;
  bool m_bLiveSecond = false;  // element 1 stored with the live group's class
};

void PrintTo(const TRefusal& c, std::ostream* os) { *os << c.m_pszName; }

class DataPartRefusal : public DataManagerTest,
                        public ::testing::WithParamInterface<TRefusal> {};

TEST_P(DataPartRefusal, FailsWithTheArchiveErrorAndLeavesNothing) {
  const TRefusal& c = GetParam();
  // A data part written by hand: count, then the groups.
  CArchive ar;
  ar << static_cast<std::int32_t>(c.m_nCount);
  {
    CDataGroupRT live;
    CDataGroup history;
    history.m_strName = "历史1";
    const int written = std::min(c.m_nCount, 3);
    for (int i = 0; i < written; ++i) {
      if (i == c.m_nNullAt) {
        ar.WriteObject(nullptr);
      } else if ((i == 0 && !c.m_bHistoryFirst) || (i == 1 && c.m_bLiveSecond)) {
        ar.WriteObject(&live);
      } else {
        ar.WriteObject(&history);
      }
    }
  }
  const std::vector<BYTE> bytes = ar.GetBuffer();
  theDataManager.RemoveAll();
  CArchive in(bytes.data(), bytes.size());
  EXPECT_THROW(theDataManager.Serialize(in), CArchiveException);
  EXPECT_EQ(theDataManager.GetGroupCount(), 0);
}

const TRefusal kRefusals[] = {
    {"NoGroup", 0, -1, false},
    {"TwentyOneGroups", 21, -1, false},
    {"NegativeCount", -1, -1, false},
    {"HistoryGroupFirst", 2, -1, true},
    {"NullLiveGroup", 2, 0, false},
    {"NullHistoryGroup", 3, 2, false},
    {"FewerGroupsThanCounted", 5, -1, false},
    {"SecondLiveGroup", 2, -1, false, true},
    {"LiveGroupAmongHistoryGroups", 3, -1, false, true},
};

INSTANTIATE_TEST_SUITE_P(
    DataManager, DataPartRefusal, ::testing::ValuesIn(kRefusals),
    [](const ::testing::TestParamInfo<TRefusal>& info) {
      return std::string(info.param.m_pszName);
    });

}  // namespace
