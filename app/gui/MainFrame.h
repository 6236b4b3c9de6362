// CMainFrame: the program's main window. It owns the experiment document
// and holds its page views in its client window (only the current one
// shown, filling it), knows its active view, and is the main frame the
// application services reach (IMainFrameLink). The frame's shell gives it
// menu 128, the toolbars, the status bar, the notices, the timers, its
// placement and the closing rules; commands go along one route: the
// active view, the document, the frame, the application.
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
#include "app/gui/FrameShell.h"
#include "platform/afx/WinTypes.h"

class CZubDoc;
class CZubView;
class ISpecDataReceiver;
class wxMenu;
class wxMenuBar;

class CMainFrame : public wxFrame, public IMainFrameLink {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Makes the window (hidden until shown, placed as the profile says), its
  // bars, the document and its first page view, and installs both in
  // theApp. FALSE when the window cannot be made.
  BOOL Create(wxWindow* parent = nullptr);
  // The size the window is made with, kept when the profile holds no
  // placement that can be a window.
  static constexpr int kDefaultWidth = 1024;
  static constexpr int kDefaultHeight = 720;

  // A command's toolkit menu item id (below 0x7FFF, as the page windows'
  // context menus keep them), and back.
  static int MenuItemId(UINT command);
  static UINT CommandOfMenuItem(int id);

  // The window the page views are children of (the bars' centre).
  wxWindow* GetViewParent() const { return m_pClient; }
  CFrameShell& GetShell() { return m_shell; }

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

  // The menu bar's File popup; the recent files are shown in place of the
  // placeholder 57616.
  wxMenu* GetFileMenu() const;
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

  BOOL IsRefreshTimerRunning() const { return m_shell.IsRefreshTimerRunning(); }

  // How each main frame made from now on starts the USB backend's device
  // notices (the window program installs the libusb backend's start; none
  // by default). When it refuses, the frame shows 611 with its reason and
  // goes on without device notices.
  static void SetDeviceNoticeStarter(CFrameNotices::NoticeStarter starter);
  // The receiver of the special experiment's bytes (notice 21): the active
  // view's special page while its window exists, else null.
  ISpecDataReceiver* GetSpecialDataReceiver() const;

 private:
  // The active view and the document as targets of the route.
  class CViewTarget : public ICommandTarget {
   public:
    explicit CViewTarget(CMainFrame* frame) : m_pFrame(frame) {}
    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, TCommandState* state) override;

   private:
    CMainFrame* m_pFrame;
  };
  class CDocTarget : public ICommandTarget {
   public:
    explicit CDocTarget(CMainFrame* frame) : m_pFrame(frame) {}
    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, TCommandState* state) override;

   private:
    CMainFrame* m_pFrame;
  };

  // What the shell asks of the frame.
  CFrameShell::THooks MakeShellHooks();
  std::vector<TPageMenuItem> PageMenuItems() const;

  // A page window's command (its menu item id below 0x7FFF) along the route.
  void OnMappedCommand(wxCommandEvent& event);
  void OnClientSize(wxSizeEvent& event);
  void OnCloseWindow(wxCloseEvent& event);

  std::unique_ptr<CZubDoc> m_pDoc;
  CZubView* m_pActiveView = nullptr;
  wxWindow* m_pClient = nullptr;
  CViewTarget m_viewTarget{this};
  CDocTarget m_docTarget{this};
  CFrameShell m_shell;
};
