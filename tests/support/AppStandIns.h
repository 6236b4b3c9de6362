// Stand-ins for the document and the main frame, the faces the application
// services call (app/DocumentState.h, app/FrameLink.h).
// Each answers from its fields and otherwise does nothing; a test derives
// and overrides what it watches. Window-free: used by tests, benchmarks
// and the screens program alike.
#pragma once
#include <string>

#include "app/DocumentState.h"
#include "app/FrameLink.h"

namespace standin {

class CDocument : public IDocumentState {
 public:
  void SetModifiedFlag(BOOL bModified) override { m_bModified = bModified; }
  BOOL IsModified() override { return m_bModified; }
  void OnColumnAdded(CDataItem*, INT_PTR) override {}
  BOOL IsUnlocked() override { return m_bUnlocked; }
  void OnStartCollect() override {}
  void RemoveEmptyWindows() override {}
  BOOL NewDocument() override { return m_bAgreeNew; }
  void OpenTemplate(const std::string&) override {}
  void AddColumnCommand() override {}
  void SetReplayGroup(CDataGroup*) override {}
  void ShowReplayRange(CDataGroup*, long, long) override {}

  BOOL m_bModified = FALSE;
  BOOL m_bUnlocked = FALSE;
  BOOL m_bAgreeNew = TRUE;
};

class CMainFrame : public IMainFrameLink {
 public:
  BOOL IsEnabled() override { return m_bEnabled; }
  void EnableRefreshTimer(BOOL) override {}
  void StartStopTimer() override {}
  void UpdateFrameTitle() override {}
  BOOL HasActiveView() override { return FALSE; }
  ILabPageLink* GetActivePage() override { return nullptr; }
  ILabPageLink* CreateActivePage() override { return nullptr; }
  void SetSpecialMode(int, int) override {}
  void RunInputDialog(int) override {}
  BOOL RunNewExperimentDialog(std::string*) override { return FALSE; }
  void DestroyReplayWindow() override {}
  BOOL OpenFirstCollector() override { return FALSE; }
  void CloseCollector() override {}

  BOOL m_bEnabled = TRUE;
};

}  // namespace standin
