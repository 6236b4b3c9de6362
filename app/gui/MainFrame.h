// CMainFrame: the program's main window. It owns the experiment document
// and holds its page views as children (only the current one shown,
// filling the client area), knows its active view, and is the main frame
// the application services reach (IMainFrameLink). Commands of its menu
// go along one route: the active view's page hook, the document, the
// frame, the application.
//
//   auto* frame = new CMainFrame;
//   frame->Create();          // menu bar, first view, installed in theApp
//   theApp.OnFileNew();       // the first empty experiment
#pragma once
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "app/FrameLink.h"
#include "app/ZubApp.h"
#include "platform/afx/WinTypes.h"

class CZubDoc;
class CZubView;
class wxMenu;
class wxMenuBar;

class CMainFrame : public wxFrame, public IMainFrameLink {
 public:
  // Timer identifiers.
  enum { TIMER_REFRESH = 107, TIMER_STOP_REFRESH = 113 };
  static constexpr int kRefreshMs = 100;
  static constexpr int kStopRefreshMs = 250;

  CMainFrame();
  ~CMainFrame() override;

  // Makes the window (hidden until shown), its menu bar, the document and
  // its first page view, and installs both in theApp. FALSE when the
  // window cannot be made.
  BOOL Create(wxWindow* parent = nullptr);

  CZubDoc* GetDocument() const { return m_pDoc.get(); }
  CZubView* GetActiveView() const { return m_pActiveView; }
  void SetActiveView(CZubView* view) { m_pActiveView = view; }
  // The active view over the client area.
  void RecalcLayout();

  // The command route (the menu's and the pages'): FALSE when no one on it
  // handles the command.
  BOOL RouteCommand(UINT id);
  // The update request along the same route; FALSE (disabled) when no one
  // answers it.
  BOOL RouteUpdateCommand(UINT id, TCommandState* state);

  // The frame's menu bar (its File popup first); the recent files are
  // shown in place of the placeholder 57616.
  wxMenu* GetFileMenu() const { return m_pFileMenu; }
  void RefreshRecentFileMenu();

  // ---- IMainFrameLink
  BOOL IsEnabled() override { return wxFrame::IsEnabled() ? TRUE : FALSE; }
  void EnableRefreshTimer(BOOL on) override;
  void StartStopTimer() override;
  void UpdateFrameTitle() override;
  BOOL HasActiveView() override { return m_pActiveView != nullptr ? TRUE : FALSE; }
  ILabPageLink* GetActivePage() override;
  ILabPageLink* CreateActivePage() override;
  void SetSpecialMode(int oldMode, int newMode) override;
  void RunInputDialog(int row) override;
  BOOL RunNewExperimentDialog(std::string* templatePath) override;
  void DestroyReplayWindow() override;
  BOOL OpenFirstCollector() override;
  void CloseCollector() override;

  BOOL IsRefreshTimerRunning() const { return m_refreshTimer.IsRunning() ? TRUE : FALSE; }

 private:
  // The frame's own commands (exit).
  BOOL OnFrameCommand(UINT id);
  BOOL OnUpdateFrameCommand(UINT id, TCommandState* state);

  // The menu bar: built in one place.
  wxMenuBar* BuildMenuBar();
  // The event bindings: made in one place.
  void BindEvents();

  void OnMenuCommand(wxCommandEvent& event);
  void OnMenuUpdate(wxUpdateUIEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnTimerEvent(wxTimerEvent& event);

  std::unique_ptr<CZubDoc> m_pDoc;
  CZubView* m_pActiveView = nullptr;
  wxMenu* m_pFileMenu = nullptr;
  wxTimer m_refreshTimer;
  wxTimer m_stopRefreshTimer;
};
