#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "base/Utilities.h"
#include "data/DataGroup.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "support/TextBounds.h"

using namespace datatest;

namespace {

using datatest::M;

// Stands in for the data manager: a list of groups with unique names.
class CFakeOwner : public IDataGroupOwner {
 public:
  BOOL CheckGroupName(const std::string& name, std::string* proposal) override {
    for (const CDataGroup* g : m_groups)
      if (g->GetName() == name) return FALSE;
    return !name.empty();
  }
  int GetGroupIndex(const CDataGroup* group) const override {
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    return it == m_groups.end() ? -1 : static_cast<int>(it - m_groups.begin());
  }
  std::vector<CDataGroup*> m_groups;
};

// Behaves as a formula column does: observes its sources, and when one of
// them goes it drops them all and removes its own column, with notification,
// during the notice. When its own column goes it drops its sources too.
class CDependent : public CDataObserver {
 public:
  CDependent(CDataItem* column, std::vector<CDataItem*> sources)
      : m_pColumn(column), m_sources(std::move(sources)) {
    for (CDataItem* s : m_sources) s->AddObserver(this);
    m_pColumn->AddObserver(this);
  }
  void OnDataChanged(CDataSubject* source, int code, INT_PTR, int) override {
    if (code != DC_ITEMREMOVED || m_pColumn == nullptr) return;
    CDataItem* column = m_pColumn;
    const bool own = source == static_cast<CDataSubject*>(column);
    for (CDataItem* s : m_sources) s->RemoveObserver(this);
    column->RemoveObserver(this);
    m_pColumn = nullptr;
    if (!own) column->GetGroup()->RemoveItem(column, TRUE);
  }
  CDataItem* m_pColumn;
  std::vector<CDataItem*> m_sources;
};

std::vector<std::string> Symbols(const CDataGroup& group) {
  std::vector<std::string> out;
  for (const CDataItem* item : group.GetItems()) out.push_back(item->GetSymbol());
  return out;
}

class DataGroupTest : public DataTest {
 protected:
  CDataItem* Add(CDataGroup& group, const char* symbol, int type = DT_NUMBER) {
    CDataItem* item = new CDataItem(&group, type);
    group.AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    return item;
  }
};

}  // namespace

TEST_F(DataGroupTest, LiveGroupStartsWithXAndY) {
  CDataGroupRT live;
  EXPECT_EQ(live.GetName(), "当前");
  EXPECT_TRUE(live.IsLiveGroup());
  ASSERT_EQ(live.GetItemCount(), 2);
  EXPECT_EQ(Symbols(live), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(live.GetItem(0)->GetDescription(), "x");
  EXPECT_EQ(live.GetItem(1)->GetDescription(), "y");
  EXPECT_EQ(live.GetItem(0)->GetType(), DT_NUMBER);
  EXPECT_EQ(live.GetItem(0)->GetGroup(), &live);
  EXPECT_TRUE(m_doc.m_added.empty());  // not announced
  CDataItem *x = nullptr, *y = nullptr;
  EXPECT_TRUE(live.GetDefaultXYItems(x, y));
  EXPECT_EQ(x, live.GetItem(0));
  EXPECT_EQ(y, live.GetItem(1));

  CDataGroup history;
  EXPECT_FALSE(history.IsLiveGroup());
  history.CreateDefaultItems(TRUE);
  EXPECT_EQ(m_doc.m_added.size(), 2u);  // announced
  history.CreateDefaultItems(TRUE);     // only when empty
  EXPECT_EQ(history.GetItemCount(), 2);
}

TEST_F(DataGroupTest, UniqueNamesProposeTheNextFreeSuffix) {
  CDataGroup group;
  CDataItem* a = Add(group, "col");
  CDataItem* b = Add(group, "col_1");
  Add(group, "v");
  struct Row { const CDataItem* item; const char* name; BOOL free; const char* proposal; };
  const Row rows[] = {
      {nullptr, "col", FALSE, "col_2"},
      {nullptr, "  col  ", FALSE, "col_2"},  // trimmed first
      {a, "col", TRUE, ""},                   // only the item itself has it
      {b, "col", FALSE, "col_1"},             // b itself does not count
      {nullptr, "", FALSE, "col_2"},         // blank: the default, suffixed
      {nullptr, "   ", FALSE, "col_2"},
      {nullptr, "V", TRUE, ""},              // case-sensitive
      {nullptr, "v", FALSE, "v_1"},
  };
  for (const Row& r : rows) {
    std::string proposal;
    EXPECT_EQ(group.MakeUniqueSymbol(r.item, r.name, &proposal), r.free) << '"' << r.name << '"';
    EXPECT_EQ(proposal, r.proposal) << '"' << r.name << '"';
  }
  CDataGroup empty;
  std::string proposal;
  EXPECT_FALSE(empty.MakeUniqueSymbol(nullptr, "", &proposal));
  EXPECT_EQ(proposal, "col_1");  // never the bare default
  EXPECT_FALSE(empty.MakeUniqueDescription(nullptr, "", &proposal));
  EXPECT_EQ(proposal, "数据列_1");
  EXPECT_FALSE(group.MakeUniqueSymbol(nullptr, "col", nullptr));
}

TEST_F(DataGroupTest, LookupsAndDefaultChoices) {
  CDataGroup group;
  CDataItem* time = Add(group, "t", DT_TIME);
  CDataItem* s1 = Add(group, "U", DT_SENSOR);
  CDataItem* s2 = Add(group, "I", DT_SENSOR);
  CDataItem* n = Add(group, "n");
  EXPECT_EQ(group.GetTimeItem(), time);
  EXPECT_EQ(group.CountItemsOfType(DT_SENSOR), 2);
  EXPECT_EQ(group.FindLastItemOfType(DT_SENSOR), s2);
  EXPECT_EQ(group.FindLastItemOfType(DT_TEXT), nullptr);
  EXPECT_EQ(group.FindItemBySymbol("U"), s1);
  EXPECT_EQ(group.FindItemBySymbol("u"), nullptr);
  EXPECT_EQ(group.FindItemById(n->GetID()), n);
  CDataID other(TRUE);
  EXPECT_EQ(group.FindItemById(&other), nullptr);
  EXPECT_EQ(group.GetItem(4), nullptr);
  EXPECT_EQ(group.GetItemIndex(n), 3);
  EXPECT_EQ(FindItemInArray(group.GetItems(), s1), 1);
  EXPECT_EQ(n->GetTimeItem(), time);

  CDataItem *x = nullptr, *y = nullptr;
  EXPECT_TRUE(group.GetDefaultXYItems(x, y));
  EXPECT_EQ(x, time);
  EXPECT_EQ(y, s2);

  CDataGroup named;
  Add(named, "a");
  CDataItem* lx = Add(named, "x");
  CDataItem* ly = Add(named, "y");
  Add(named, "b");
  EXPECT_TRUE(named.GetDefaultXYItems(x, y));
  EXPECT_EQ(x, lx);
  EXPECT_EQ(y, ly);

  CDataGroup single;
  Add(single, "a");
  EXPECT_FALSE(single.GetDefaultXYItems(x, y));
}

TEST_F(DataGroupTest, SampledDataAndClearing) {
  CDataGroup group;
  CDataItem* n = Add(group, "n");
  EXPECT_TRUE(group.IsEmpty());
  n->AppendValue(1);
  EXPECT_FALSE(group.IsEmpty());
  EXPECT_FALSE(group.HasSampledData());
  CDataItem* s = Add(group, "s", DT_SENSOR);
  s->AppendValue(2);
  EXPECT_TRUE(group.HasSampledData());
  CDataItem* t = Add(group, "t", DT_TIME);
  EXPECT_FALSE(group.HasSampledData());  // with a time column, only it counts
  t->AppendValue(0);
  CDataItem* f = Add(group, "f", DT_EXPR);
  f->SetOrigin(3);
  f->AppendValue(5);
  group.ClearSampledData();
  EXPECT_EQ(n->GetCount(), 1);
  EXPECT_EQ(s->GetCount(), 0);
  EXPECT_EQ(t->GetCount(), 0);
  EXPECT_EQ(f->GetCount(), 0);
}

// A recording's data: the sampled columns' rows, and the values typed by
// hand beside them in the columns asked for at each manual record (number
// and text). A plain number column the user filled is no part of it.
// Values typed before any row was recorded stay for the next recording.
TEST_F(DataGroupTest, ARecordingsDataIsItsSampledRowsAndTheValuesTypedBesideThem) {
  CDataGroup group;
  CDataItem* t = Add(group, "t", DT_TIME);
  CDataItem* s = Add(group, "s", DT_SENSOR);
  CDataItem* v = Add(group, "V");
  v->SetPromptInput(TRUE);
  CDataItem* note = Add(group, "note", DT_TEXT);
  note->SetPromptInput(TRUE);
  CDataItem* plain = Add(group, "n");
  EXPECT_EQ(group.GetSampledRowCount(), 0);

  // Typed before the first row: kept by a clearing.
  v->AppendValue(1.5);
  group.ClearRecordedData();
  EXPECT_EQ(v->GetCount(), 1);

  for (double x : {0.0, 0.5, 1.0}) t->AppendValue(x);
  for (double x : {7.1, 7.2}) s->AppendValue(x);
  v->AppendValue(2.5);
  v->AppendValue(3.5);
  note->GetDataType()->SetTextAt(note, 0, "clear");
  plain->AppendValue(9);
  EXPECT_EQ(group.GetSampledRowCount(), 3);  // the longest sampled column

  group.ClearRecordedData();
  EXPECT_EQ(t->GetCount(), 0);
  EXPECT_EQ(s->GetCount(), 0);
  EXPECT_EQ(v->GetCount(), 0);
  EXPECT_EQ(note->GetCount(), 0);
  EXPECT_EQ(plain->GetCount(), 1);
  EXPECT_EQ(group.GetSampledRowCount(), 0);
}

TEST_F(DataGroupTest, RenamingAsksTheOwnerAndTellsEveryColumn) {
  CFakeOwner owner;
  IDataGroupOwner* const previous = GetDataGroupOwner();  // the data manager's
  SetDataGroupOwner(&owner);
  CDataGroup a, b;
  owner.m_groups = {&a, &b};
  ASSERT_TRUE(a.SetName("甲"));
  ASSERT_TRUE(b.SetName("乙"));
  CDataItem* c1 = Add(a, "c1");
  CDataItem* c2 = Add(a, "c2");
  CRecordingObserver v1, v2;
  c1->AddObserver(&v1);
  c2->AddObserver(&v2);

  EXPECT_FALSE(a.SetName("乙"));
  EXPECT_TRUE(a.SetName("甲"));  // its own name: nothing to do
  EXPECT_TRUE(v1.m_events.empty());
  EXPECT_EQ(a.GetIndex(), 0);
  EXPECT_EQ(b.GetIndex(), 1);

  m_doc.m_bModified = FALSE;
  EXPECT_TRUE(a.SetName("丙"));
  EXPECT_EQ(a.GetName(), "丙");
  EXPECT_TRUE(m_doc.m_bModified);
  EXPECT_EQ(v1.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_NAMES, 0}}));
  EXPECT_EQ(v2.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_NAMES, 0}}));
  EXPECT_EQ(c1->GetFullName(), "丙:c1");

  SetDataGroupOwner(nullptr);
  EXPECT_EQ(a.GetIndex(), -1);
  EXPECT_FALSE(a.SetName("  "));
  SetDataGroupOwner(previous);
}

TEST_F(DataGroupTest, RemovalNotifiesFirstOnlyWhenAsked) {
  CDataGroup group;
  CDataItem* a = Add(group, "a");
  Add(group, "b");
  CRecordingObserver view;
  a->AddObserver(&view);
  EXPECT_THROW(group.RemoveItemAt(2, TRUE), CInvalidArgException);
  EXPECT_THROW(group.RemoveItemAt(-1, TRUE), CInvalidArgException);
  CDataItem stray;
  EXPECT_THROW(group.RemoveItem(&stray, TRUE), CInvalidArgException);
  EXPECT_TRUE(view.m_events.empty());

  group.RemoveItemAt(0, TRUE);
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ITEMREMOVED, 0, 0}}));
  EXPECT_EQ(Symbols(group), (std::vector<std::string>{"b"}));

  CDataItem* b = group.GetItem(0);
  CRecordingObserver quiet;
  b->AddObserver(&quiet);
  group.RemoveItemAt(0, FALSE);
  EXPECT_TRUE(quiet.m_events.empty());
  EXPECT_EQ(group.GetItemCount(), 0);
}

// A dependent column placed before its source removes itself during the
// source's notice and shifts the array; the source must still be the one
// deleted. Clean under AddressSanitizer.
TEST_F(DataGroupTest, RemoveItemAtLooksTheColumnUpAgainAfterTheNotice) {
  CDataGroup group;
  CDataItem* f = Add(group, "f");
  Add(group, "x");
  CDataItem* s = Add(group, "s");
  CDependent dependent(f, {s});
  group.RemoveItemAt(2, TRUE);
  EXPECT_EQ(Symbols(group), (std::vector<std::string>{"x"}));
}

TEST_F(DataGroupTest, RemovalCascadesThroughDependentColumns) {
  CDataGroup group;
  CDataItem* f1 = Add(group, "f1");
  CDataItem* f2 = Add(group, "f2");
  CDataItem* s = Add(group, "s");
  Add(group, "keep");
  // f2 computes from f1 and s, f1 from s. f1's observer is the newest on s,
  // so it runs first and its removal drops f2's observer from s while s is
  // still announcing.
  CDependent d2(f2, {f1, s});
  CDependent d1(f1, {s});
  group.RemoveItem(s, TRUE);
  EXPECT_EQ(Symbols(group), (std::vector<std::string>{"keep"}));

  CDataGroup all;
  CDataItem* g1 = Add(all, "g1");
  CDataItem* src = Add(all, "src");
  CDataItem* g2 = Add(all, "g2");
  CDependent e1(g1, {src});
  CDependent e2(g2, {src});
  all.RemoveAll(TRUE);
  EXPECT_EQ(all.GetItemCount(), 0);
}

TEST_F(DataGroupTest, AColumnRemovedDuringItsOwnNoticeIsNotDeletedTwice) {
  CDataGroup group;
  CDataItem* a = Add(group, "a");
  Add(group, "b");
  // An observer that takes the column out itself (without notice) while
  // the group is announcing its removal.
  class CEager : public CDataObserver {
   public:
    void OnDataChanged(CDataSubject* src, int code, INT_PTR, int) override {
      if (code == DC_ITEMREMOVED) m_pGroup->RemoveItem(m_pItem, FALSE);
    }
    CDataGroup* m_pGroup;
    CDataItem* m_pItem;
  } eager;
  eager.m_pGroup = &group;
  eager.m_pItem = a;
  CRecordingObserver later;
  a->AddObserver(&later);
  a->AddObserver(&eager);  // head: runs first and deletes the column
  group.RemoveItemAt(0, TRUE);
  EXPECT_EQ(Symbols(group), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(later.m_events.empty());
}

TEST_F(DataGroupTest, CopyMovesSampledColumnsAndCopiesTheRest) {
  CDataGroupRT live;
  CDataItem* time = Add(live, "t", DT_TIME);
  CDataItem* sensor = Add(live, "U", DT_SENSOR);
  CDataItem* text = Add(live, "note", DT_TEXT);
  CDataItem* x = live.GetItem(0);
  for (int i = 0; i < 3; ++i) {
    time->AppendValue(i * 0.5);
    sensor->AppendValue(i * 2.0);
    x->AppendValue(i + 10.0);
  }
  sensor->SetUnit("V");
  sensor->SetPointStyle(9, 5);
  text->GetDataType()->SetTextAt(text, 1, "hello");

  CDataGroup history;
  history.m_strName = "历史1";
  m_doc.m_added.clear();
  live.CopyTo(&history, 0);

  ASSERT_EQ(Symbols(history), (std::vector<std::string>{"X", "Y", "t", "U", "note"}));
  EXPECT_EQ(m_doc.m_added.size(), 5u);
  EXPECT_EQ(time->GetCount(), 0);    // moved out of the live group
  EXPECT_EQ(sensor->GetCount(), 0);
  EXPECT_EQ(x->GetCount(), 3);       // copied
  EXPECT_EQ(text->GetCount(), 2);

  CDataItem* hTime = history.GetItem(2);
  CDataItem* hSensor = history.GetItem(3);
  CDataItem* hText = history.GetItem(4);
  EXPECT_EQ(hTime->GetType(), DT_NUMBER);
  EXPECT_EQ(hSensor->GetType(), DT_NUMBER);
  EXPECT_FALSE(hTime->IsLocked());
  EXPECT_FALSE(hSensor->IsLocked());
  EXPECT_EQ(hSensor->GetUnit(), "V");
  EXPECT_EQ(hSensor->GetPointStyle(), 9);
  EXPECT_EQ(hTime->GetValue(2), 1.0);
  EXPECT_EQ(hSensor->GetValue(1), 2.0);
  EXPECT_EQ(history.GetItem(0)->GetValue(0), 10.0);
  EXPECT_EQ(hText->GetType(), DT_TEXT);
  std::string t;
  hText->GetText(1, t);
  EXPECT_EQ(t, "hello");
  EXPECT_NE(hSensor->GetID()->GetGuid(), sensor->GetID()->GetGuid());
  EXPECT_EQ(hSensor->GetFullName(), "历史1:U");
  EXPECT_EQ(hSensor->GetGroup(), &history);
}

// Copying a group whose columns are named col, col_1, ... gives every new
// column of the copy a name walk over the suffixes already taken. The names
// tried must grow with the columns, not with their square or cube.
TEST_F(DataGroupTest, HistoryCopyFindsFreeNamesInOnePassPerColumn) {
  constexpr int kColumns = 300;
  CDataGroupRT live;
  live.RemoveAll(FALSE);
  for (int i = 0; i < kColumns; ++i) {
    live.AddItem(std::make_unique<CDataItem>(&live, DT_NUMBER));  // col, col_1, ...
  }
  ASSERT_EQ(live.GetItem(kColumns - 1)->GetSymbol(), "col_299");

  CDataGroup history;
  history.m_strName = "历史1";
  const long long before = GetNameProbeCount();
  live.CopyTo(&history, 0);
  const long long probes = GetNameProbeCount() - before;

  ASSERT_EQ(history.GetItemCount(), kColumns);
  EXPECT_EQ(Symbols(history), Symbols(live));  // the names chosen stay
  for (int i = 0; i < kColumns; ++i)
    EXPECT_EQ(history.GetItem(i)->GetDescription(), live.GetItem(i)->GetDescription());
  // The names of the copy are gathered once, and each new column's default
  // name is found in a few look-ups. Walking the suffixes over every column
  // made about kColumns^3 / 2; one pass per new column kColumns^2.
  EXPECT_LE(probes, 10LL * kColumns);

  // Outside a copy a new name is still found in the group as it is.
  const CDataItem extra(&history, DT_NUMBER);
  EXPECT_EQ(extra.GetSymbol(), "col_300");
  EXPECT_EQ(extra.GetDescription(), "数据列_300");
}

// ---- serialisation ------------------------------------------------------------

namespace {

std::vector<BYTE> StoreObject(const CObject* obj) {
  CArchive ar;
  ar.WriteObject(obj);
  return ar.GetBuffer();
}

template <class T>
std::unique_ptr<T> LoadObject(const std::vector<BYTE>& bytes) {
  CArchive ar(bytes.data(), bytes.size());
  std::unique_ptr<T> obj(ReadObjectAs<T>(ar));
  EXPECT_EQ(ar.Remaining(), 0u);
  return obj;
}

}  // namespace

TEST_F(DataGroupTest, GroupRoundTripKeepsNamesTimeOrderAndIdentities) {
  CDataGroup group;
  group.m_strName = "历史2";
  group.m_tCreated = 1700000000;
  CDataItem* a = Add(group, "a");
  CDataItem* b = Add(group, "b", DT_TEXT);
  a->AppendValue(1.5);
  b->GetDataType()->SetTextAt(b, 0, "字");
  const std::vector<BYTE> bytes = StoreObject(&group);

  // The group as an object, its name in CP936, its time, the count, then
  // the first column with its class and later ones by class reference.
  const std::vector<BYTE> head = Hex("ffff 0100 0a00 434461746147726f7570"  // CDataGroup
                                     "05 c0fa cab7 32"                       // "历史2"
                                     "00f1536500000000"                     // 1700000000
                                     "02000000"
                                     "ffff 0100 0900 434461746149 74656d");  // CDataItem
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

  auto loaded = LoadObject<CDataGroup>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetRuntimeClass(), RUNTIME_CLASS(CDataGroup));
  EXPECT_EQ(loaded->GetName(), "历史2");
  EXPECT_EQ(loaded->GetCreated(), 1700000000);
  ASSERT_EQ(Symbols(*loaded), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(loaded->GetItem(0)->GetID()->GetGuid(), a->GetID()->GetGuid());
  EXPECT_EQ(loaded->GetItem(1)->GetID()->GetGuid(), b->GetID()->GetGuid());
  EXPECT_EQ(loaded->GetItem(0)->GetGroup(), loaded.get());
  EXPECT_EQ(loaded->GetItem(0)->GetValue(0), 1.5);
  std::string t;
  loaded->GetItem(1)->GetText(0, t);
  EXPECT_EQ(t, "字");
  EXPECT_EQ(StoreObject(loaded.get()), bytes);
}

TEST_F(DataGroupTest, LiveGroupLoadReplacesItsDefaultColumns) {
  CDataGroupRT live;
  Add(live, "Z");
  live.GetItem(2)->AppendValue(4.0);
  const std::vector<BYTE> bytes = StoreObject(&live);
  auto loaded = LoadObject<CDataGroupRT>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsLiveGroup());
  EXPECT_EQ(Symbols(*loaded), (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_EQ(loaded->GetItem(2)->GetValue(0), 4.0);
  EXPECT_EQ(loaded->GetItem(2)->GetFullName(), "Z");
}

TEST_F(DataGroupTest, BadGroupDataFailsWithTheArchiveError) {
  auto body = [](std::int32_t count, const std::string& rest) {
    std::vector<BYTE> b = Hex("ffff 0100 0a00 434461746147726f7570 00 0000000000000000");
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(count >> (8 * i)));
    const std::vector<BYTE> r = Hex(rest);
    b.insert(b.end(), r.begin(), r.end());
    return b;
  };
  struct Row { const char* what; std::vector<BYTE> bytes; };
  const Row rows[] = {
      {"null column", body(1, "0000")},
      {"negative count", body(-1, "")},
      {"count beyond the data", body(1000000, "0000 0000")},
      {"wrong class for a column", body(1, "ffff 0100 0a00 434461746147726f7570 00 0000000000000000 00000000")},
  };
  for (const Row& r : rows) {
    CArchive ar(r.bytes.data(), r.bytes.size());
    EXPECT_THROW(delete ar.ReadObject(RUNTIME_CLASS(CDataGroup)), CArchiveException) << r.what;
  }
}

// The group dialog takes a name of any length and the program's own names
// come from string-file lines: a name of up to 1 MiB loads, a longer one
// (or a length of 2^31 in a short file) is refused naming the group's name.
TEST_F(DataGroupTest, AGroupNameIsReadWithinItsBound) {
  textbounds::ExpectTextBound(
      "group name", 1u << 20,
      [](const std::string& name, std::size_t* at) {
        CArchive ar;
        const std::vector<BYTE> head = Hex("ffff 0100 0a00 434461746147726f7570");  // CDataGroup
        ar.Write(head.data(), head.size());
        *at = ar.GetPosition();
        ar.WriteStringBytes(name);
        ar << std::int64_t{1700000000} << std::int32_t{0};
        return ar.GetBuffer();
      },
      [](const std::vector<BYTE>& bytes) {
        CArchive ar(bytes.data(), bytes.size());
        std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(CDataGroup)));
        EXPECT_EQ(ar.Remaining(), 0u);
        return static_cast<CDataGroup*>(read.get())->GetName();
      });
}

TEST_F(DataGroupTest, IdentityObjectsRoundTrip) {
  CDataID id(TRUE);
  const std::vector<BYTE> bytes = StoreObject(&id);
  EXPECT_EQ(bytes.size(), 2 + 2 + 2 + 7 + 16u);
  auto loaded = LoadObject<CDataID>(bytes);
  EXPECT_TRUE(loaded->IsEqual(&id));
  EXPECT_FALSE(loaded->IsEqual(nullptr));
  CDataID blank;
  EXPECT_TRUE(blank.GetGuid().IsNull());
}
