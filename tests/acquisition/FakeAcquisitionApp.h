// A stand-in for the application as the acquisition controller sees it:
// records every call in order, answers as the test sets it, and keeps the
// columns it creates in the live group of theDataManager.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "platform/afx/Format.h"

class FakeAcquisitionApp : public IAcquisitionApp {
 public:
  // Registers itself as the application for as long as it lives and clears the registration when
  // destroyed, so two of these must not overlap.
  FakeAcquisitionApp() { SetAcquisitionApp(this); }
  ~FakeAcquisitionApp() override { SetAcquisitionApp(nullptr); }

  CDataGroup* GetLiveGroup() override { return theDataManager.GetLiveGroup(); }
  BOOL OnCollectStarted() override {
    calls.push_back("started");
    return TRUE;
  }
  void OnCollectStopped(int reason) override { calls.push_back(FormatString("stopped %d", reason)); }
  // Logs the call before answering, so a test that sets agreeAdd to FALSE still sees that the
  // controller asked.
  BOOL OnSensorAdded(int index) override {
    calls.push_back(FormatString("added %d", index));
    return agreeAdd;
  }
  BOOL OnSensorRemoved(int index) override {
    calls.push_back(FormatString("removed %d", index));
    return agreeRemove;
  }
  void OnModeChanged(int oldMode, int newMode) override {
    calls.push_back(FormatString("mode %d->%d", oldMode, newMode));
  }
  void OnRecordData(WPARAM, TManualRecordData*) override { calls.push_back("record"); }
  void OnSetupChanged() override { calls.push_back("setup"); }
  CDataItem* CreateColumn(const TColumnDesc& desc) override {
    // Asks for a live group first, because the pointer fetched next is used without a check.
    theDataManager.CreateLiveGroup();
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto owned = std::make_unique<CDataItem>(live, desc.nType);
    // Taken before ownership moves into the group; the caller gets this plain pointer and must not
    // delete it.
    CDataItem* item = owned.get();
    item->SetSymbol(desc.strSymbol, TRUE);
    item->SetDescription(desc.strDescription);
    item->SetUnit(desc.strUnit);
    item->SetDecimals(desc.nDecimals);
    // A predecessor at position 2 puts the new column at 3. With no predecessor, or a negative
    // index for it, the column goes to the end.
    const int after = desc.pInsertAfter != nullptr ? live->GetItemIndex(desc.pInsertAfter) : -1;
    if (after >= 0)
      live->InsertItem(after + 1, std::move(owned));
    else
      live->AddItem(std::move(owned));
    calls.push_back("create " + desc.strSymbol +
                    (desc.pInsertAfter ? " after " + desc.pInsertAfter->GetSymbol() : ""));
    return item;
  }
  void RemoveColumn(CDataItem* item) override {
    // The symbol is logged first, since the item may no longer exist once the group has removed
    // it.
    calls.push_back("remove " + item->GetSymbol());
    theDataManager.GetLiveGroup()->RemoveItem(item, TRUE);
  }
  BOOL HasMainWindow() override { return mainWindow; }
  BOOL IsOffline() override { return FALSE; }

  // The calls recorded so far, and forgets them.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // The swap leaves the log empty, so the next check sees only what happened since this one.
    out.swap(calls);
    return out;
  }

  std::vector<std::string> calls;
  BOOL agreeAdd = TRUE;
  BOOL agreeRemove = TRUE;
  BOOL mainWindow = FALSE;
};
