/*
 * Checks how a CDataSubject hands change notices to its observers, above all while one of them
 * edits the list or ends the subject in the middle of a broadcast. In those tests the observers
 * append their own addresses to a shared order vector before running an action, so the vector is a
 * delivery trace to compare with the expected one. Later additions are notified first, which makes
 * the order of the AddObserver calls decide who acts on whom. The remaining tests cover a double
 * carried in two notice parameters, the modified flag of the active document, and the notices a
 * column sends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "DataTestSupport.h"
#include "data/DataItem.h"
#include "data/DataSubject.h"
#include "base/ModifiedNotifier.h"

using namespace datatest;

namespace {

// An observer that runs a test's action when it is notified.
class CActionObserver : public CDataObserver {
 public:
  // The order vector is borrowed and may be null; it has to outlive the last notice, since
  // deliveries write into it. Without an action the observer only records.
  CActionObserver(std::vector<CActionObserver*>* order, std::function<void()> action = {})
      : m_pOrder(order), m_action(std::move(action)) {}
  void OnDataChanged(CDataSubject*, int, INT_PTR, int) override {
    // Records before acting: the action may start a nested broadcast, whose entries must follow
    // this one, or delete this observer, after which no member may be read.
    if (m_pOrder) m_pOrder->push_back(this);
    if (m_action) m_action();
  }
  std::vector<CActionObserver*>* m_pOrder;
  std::function<void()> m_action;
};

}  // namespace

TEST(DataSubject, DeliversNewestFirstOnceEachAndSkipsTheExcluded) {
  std::vector<CActionObserver*> order;
  CActionObserver a(&order), b(&order), c(&order);
  CDataSubject subject;
  subject.AddObserver(&a);
  subject.AddObserver(&b);
  subject.AddObserver(&a);  // already listed: stays one entry
  subject.AddObserver(&c);
  EXPECT_EQ(subject.GetObserverCount(), 3);

  subject.Notify(nullptr, DC_VALUES, 0, 1);
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&c, &b, &a}));

  order.clear();
  // The first argument names an observer to leave out of this one broadcast; b stays listed.
  subject.Notify(&b, DC_VALUES, 0, 1);
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&c, &a}));

  order.clear();
  CActionObserver absent(&order);
  // Removing an observer that was never added must leave the list as it is, so only b is missing
  // from the next trace.
  subject.RemoveObserver(&absent);
  subject.RemoveObserver(&b);
  subject.Notify(nullptr, DC_VALUES, 0, 1);
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&c, &a}));
}

// The observers of a column being removed include formula columns that
// drop themselves and other formula columns. Under AddressSanitizer this
// shows that no removed (and deleted) observer is reached.
TEST(DataSubject, ObserverMayRemoveItselfAndDeleteAnotherDuringBroadcast) {
  std::vector<CActionObserver*> order;
  CDataSubject subject;
  auto victim = std::make_unique<CActionObserver>(&order);
  CActionObserver last(&order);
  CActionObserver* victimRaw = victim.get();
  CActionObserver remover(&order);
  // Runs as the first delivery, with the victim next in line. The victim leaves the list before it
  // is deleted; a broadcast that had fetched its next observer beforehand would still call into
  // freed memory.
  remover.m_action = [&] {
    subject.RemoveObserver(&remover);
    subject.RemoveObserver(victimRaw);
    victim.reset();
  };
  subject.AddObserver(&last);
  subject.AddObserver(victimRaw);
  subject.AddObserver(&remover);  // head: notified first

  subject.Notify(nullptr, DC_ITEMREMOVED, 0, 0);
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&remover, &last}));
  EXPECT_EQ(subject.GetObserverCount(), 1);
  EXPECT_TRUE(subject.HasObserver(&last));
}

TEST(DataSubject, ObserverMayDestroyTheSubjectDuringBroadcast) {
  std::vector<CActionObserver*> order;
  auto subject = std::make_unique<CDataSubject>();
  CActionObserver after(&order);
  // The killer is at the head, so "after" is still waiting when the subject goes. Notify then has
  // to return without reading a member of the subject again.
  CActionObserver killer(&order, [&] { subject.reset(); });
  subject->AddObserver(&after);
  subject->AddObserver(&killer);
  subject->Notify(nullptr, DC_ITEMREMOVED, 0, 0);
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&killer}));
}

TEST(DataSubject, NestedBroadcastSkipsObserversRemovedInTheInnerOne) {
  std::vector<CActionObserver*> order;
  CDataSubject subject;
  CActionObserver tail(&order);
  CActionObserver inner(&order);
  bool nested = false;
  CActionObserver head(&order, [&] {
    // The inner broadcast reaches head a second time; without this flag, set before that broadcast
    // starts, head would recurse without end.
    if (nested) return;
    nested = true;
    subject.RemoveObserver(&tail);
    subject.Notify(nullptr, DC_VALUES, 0, 1);
  });
  subject.AddObserver(&tail);
  subject.AddObserver(&inner);
  subject.AddObserver(&head);
  subject.Notify(nullptr, DC_VALUES, 0, 1);
  // Outer: head (which broadcasts again: head, inner), then inner; tail gone.
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&head, &head, &inner, &inner}));
}

TEST(DataSubject, RemoveAllObserversDuringBroadcastStopsDelivery) {
  std::vector<CActionObserver*> order;
  CDataSubject subject;
  CActionObserver second(&order);
  // Clears the list during the first delivery, so "second", though listed when the broadcast
  // began, is not reached.
  CActionObserver first(&order, [&] { subject.RemoveAllObservers(); });
  subject.AddObserver(&second);
  subject.AddObserver(&first);
  subject.Notify(nullptr, DC_VALUES, 0, 1);
  EXPECT_EQ(order, (std::vector<CActionObserver*>{&first}));
  EXPECT_EQ(subject.GetObserverCount(), 0);
}

// A subject with one observer, as a recording's sensor column feeding one
// formula column: the observer may end the subject, swap itself for another
// (not reached in that broadcast), or be skipped as the excluded one; under
// AddressSanitizer nothing ended is reached.
TEST(DataSubject, LoneObserverMayEndOrReplaceItselfDuringBroadcast) {
  struct Case {
    const char* what;
    bool destroy, replace, exclude;
  };
  for (const Case c : {Case{"ends the subject", true, false, false}, Case{"replaces itself", false, true, false},
                       Case{"is excluded", false, false, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<CActionObserver*> order;
    auto subject = std::make_unique<CDataSubject>();
    CActionObserver newcomer(&order);
    auto lone = std::make_unique<CActionObserver>(&order);
    CActionObserver* loneRaw = lone.get();
    // For a replacement the old observer unregisters while it still exists, then the newcomer is
    // added. The reset comes last because this closure and its captures live inside the observer
    // being deleted.
    lone->m_action = [&] {
      if (c.destroy) subject.reset();
      if (c.replace) {
        subject->RemoveObserver(loneRaw);
        subject->AddObserver(&newcomer);
        lone.reset();
      }
    };
    subject->AddObserver(loneRaw);
    subject->Notify(c.exclude ? loneRaw : nullptr, DC_APPEND, 0, 0);
    EXPECT_EQ(order.size(), c.exclude ? 0u : 1u);
    EXPECT_EQ(subject == nullptr, c.destroy);
    if (c.replace) {
      // Two entries after this second broadcast, the newcomer's being the last, show that it
      // received nothing from the broadcast in which it was added.
      subject->Notify(nullptr, DC_APPEND, 1, 0);
      EXPECT_EQ(order.back(), &newcomer);
      EXPECT_EQ(order.size(), 2u);
    }
  }
}

TEST(DataSubject, DoubleParametersRoundTrip) {
  for (double v : {0.0, -1.5, 1e308, 3.141592653589793, -1e-300}) {
    INT_PTR p1;
    int p2;
    SplitDoubleParam(v, p1, p2);
    EXPECT_EQ(JoinDoubleParam(p1, p2), v);
  }
  INT_PTR p1;
  int p2;
  // The halves differ, so a swap would show: the low 32 bits go to p1 and the high ones to p2. The
  // low half has its top bit set, and the casts drop whatever a wider INT_PTR holds above it.
  SplitDoubleParam(1e308, p1, p2);  // 0x7FE1CCF385EBC8A0
  EXPECT_EQ(static_cast<std::uint32_t>(p1), 0x85EBC8A0u);
  EXPECT_EQ(static_cast<std::uint32_t>(p2), 0x7FE1CCF3u);
}

TEST(ModifiedNotifier, ForwardsToTheActiveDocumentOnly) {
  CModifiedNotifier notifier;
  theApp.SetActiveDocument(nullptr);
  notifier.SetModifiedFlag(TRUE);  // nothing to mark
  EXPECT_FALSE(notifier.IsModified());

  CFakeDocument doc;
  theApp.SetActiveDocument(&doc);
  notifier.SetModifiedFlag(TRUE);
  EXPECT_TRUE(doc.m_bModified);
  EXPECT_TRUE(notifier.IsModified());
  notifier.SetModifiedFlag(FALSE);
  EXPECT_FALSE(notifier.IsModified());
  // The document is a local of this test, so the application must let go of it before it is
  // destroyed.
  theApp.SetActiveDocument(nullptr);
}

class ColumnNotify : public DataTest {};

TEST_F(ColumnNotify, MarksModifiedForAllButAppendAndHonoursTheSwitch) {
  CDataItem item;
  item.SetType(DT_NUMBER);
  CRecordingObserver view;
  item.AddObserver(&view);
  // Cleared after the setup calls, so that a TRUE further down can only come from the calls being
  // checked.
  m_doc.m_bModified = FALSE;

  item.AppendValue(1.0);
  EXPECT_FALSE(m_doc.m_bModified);
  EXPECT_EQ(view.m_events.back(), (TEvent{DC_APPEND, 0, 0}));

  item.EnableNotify(FALSE);
  item.SetValue(0, 2.0);
  EXPECT_TRUE(m_doc.m_bModified);  // marked even while the broadcast is off
  // Still only the append event: the value change marked the document but was not broadcast.
  EXPECT_EQ(view.m_events.size(), 1u);

  item.EnableNotify(TRUE);
  item.SetUnit("s");
  EXPECT_EQ(view.m_events.back(), (TEvent{DC_ATTRIBUTES, DA_NAMES, 0}));
  EXPECT_EQ(view.m_sources.back(), static_cast<CDataSubject*>(&item));
}
