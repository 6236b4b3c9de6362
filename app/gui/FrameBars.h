// The main window's command bars and status bar, on any frame: the menu bar
// from menu 128 (the toolkit's own binding of the shown keys taken off:
// the keys are the command route's), toolbars "标准" and "实验" in a
// wxAuiManager (the second docked right of the first, captions on the
// listed commands, the new button's drop-down with menu 57600), their
// layout and the commands hidden from them under the profile section
// "CommandBars", the dialog that shows or hides toolbar commands (35001,
// from the toolbars' context menu), the page list popup filled each time it
// opens, and status bar 59393 with its five panes.
#pragma once
#include <wx/aui/aui.h>
#include <wx/dialog.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/DocCommandRules.h"
#include "app/FrameRules.h"
#include "platform/afx/WinTypes.h"

class CCommandRoute;
class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxCheckListBox;
class wxFrame;
class wxMenu;
class wxMenuBar;
class wxMenuEvent;
class wxStatusBar;

// The toolbars' customise command (their context menu).
constexpr UINT ID_CUSTOMIZE_BARS = 35001;
// The status bar.
constexpr int ID_FRAME_STATUS_BAR = 59393;

// The menu bar from menu 128 in the interface language asked for; the page
// list popup into *pageList when given.
wxMenuBar* BuildMenuBar(BOOL english, wxMenu** pageList = nullptr);
// Menu 57600 (the new button's drop-down).
wxMenu* BuildNewDropDownMenu(BOOL english);
// Takes the toolkit's key binding of the menu bar's shown keys off `frame`.
void DetachMenuBarKeys(wxFrame* frame);
// The page list popup filled anew: every item replaced by `items`.
void FillPageMenu(wxMenu* menu, const std::vector<TPageMenuItem>& items);
// The popup of a toolbar's overflow button: every tool the bar has no room
// for, check tools with their mark, each with its state on the bar.
wxMenu* BuildOverflowMenu(const wxAuiToolBar* bar);

// The profile values under "CommandBars".
constexpr const char* kCommandBarsSection = "CommandBars";
constexpr const char* kCommandBarsLayout = "Layout";
constexpr const char* kCommandBarsHidden = "HiddenCommands";
// The hidden command ids as the profile keeps them ("32846,32845") and back;
// ids that are no toolbar command are dropped.
std::string FormatHiddenCommands(const std::set<UINT>& hidden);
std::set<UINT> ParseHiddenCommands(const std::string& text);

// The frame's layout manager. The toolkit draws a top window's whole
// widget tree whenever a child window is redrawn, and the manager's paint
// then draws every dock part again, also when only the page area (the
// centre pane, which it leaves to its window) needs painting, as it does on
// every refresh tick while recording: that paint is left out.
class CFrameAuiManager : public wxAuiManager {
 public:
  CFrameAuiManager();
  // Run after the manager has laid the frame out for a new size.
  void SetAfterSize(std::function<void()> afterSize) { m_afterSize = std::move(afterSize); }

 private:
  void OnFramePaint(wxPaintEvent& event);
  void OnFrameSize(wxSizeEvent& event);
  std::function<void()> m_afterSize;
};

class CFrameBars {
 public:
  CFrameBars() = default;
  ~CFrameBars();
  CFrameBars(const CFrameBars&) = delete;
  CFrameBars& operator=(const CFrameBars&) = delete;

  // Builds everything on `frame` around `center` (the window of the page
  // views); the route runs the bars' commands. FALSE when a bar cannot be
  // made.
  BOOL Create(wxFrame* frame, wxWindow* center, CCommandRoute* route);
  // The layout and the hidden commands from "CommandBars" (nothing when
  // none are stored), and back into it.
  void LoadLayout();
  void SaveLayout() const;
  // Takes the bars off the frame before it goes.
  void Destroy();
  // The smallest frame that shows the whole menu bar, the toolbars' row,
  // the status bar and kSmallestPageHeight of the page between them.
  wxSize GetSmallestFrameSize() const;
  static constexpr int kSmallestPageHeight = 100;

  // The page list's items, asked each time the list opens.
  void SetPageMenuSource(std::function<std::vector<TPageMenuItem>()> source) {
    m_pageSource = std::move(source);
  }

  // The toolbar commands hidden now; changing them rebuilds the toolbars.
  const std::set<UINT>& GetHiddenCommands() const { return m_hidden; }
  void SetHiddenCommands(const std::set<UINT>& hidden);
  // The customise dialog, modal; TRUE when it changed something.
  BOOL RunCustomizeDialog();

  // Caps Lock and Num Lock panes from the keyboard's state now (the status
  // bar's update pass does it at most every kIndicatorPeriodMs).
  void UpdateIndicators();
  static constexpr int kIndicatorPeriodMs = 200;

  CFrameAuiManager& GetManager() { return m_aui; }
  wxAuiToolBar* GetStandardBar() const { return m_pStandard; }
  wxAuiToolBar* GetExperimentBar() const { return m_pExperiment; }
  wxMenu* GetPageMenu() const { return m_pPageMenu; }
  wxStatusBar* GetStatusBar() const { return m_pStatus; }

 private:
  wxAuiToolBar* MakeToolbar(const TToolbarDesc& desc, const wxBitmap& strip, BOOL captions);
  void FillToolbar(wxAuiToolBar* bar, const TToolbarDesc& desc, const wxBitmap& strip);
  // The bar's width with all its tools in sight, without the overflow
  // button (as FillToolbar measured it).
  int GetFullWidth(const wxAuiToolBar* bar) const;
  void RefreshCaptions();
  // Each toolbar's pane as wide as its tools, or as the window's width
  // leaves it.
  void FitBarPanes();
  // Docked bars that would reach past the window's right edge made as
  // narrow as the room they have (after each layout of the window's size).
  void FitBarsToWidth();
  void OnDropDown(wxAuiToolBarEvent& event);
  void OnBarRightClick(wxAuiToolBarEvent& event);
  void OnOverflowClick(wxAuiToolBarEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnStatusUpdate(wxUpdateUIEvent& event);

  wxFrame* m_pFrame = nullptr;
  CCommandRoute* m_pRoute = nullptr;
  CFrameAuiManager m_aui;
  wxAuiToolBar* m_pStandard = nullptr;
  wxAuiToolBar* m_pExperiment = nullptr;
  wxBitmap m_standardStrip;
  wxBitmap m_experimentStrip;
  int m_standardWidth = 0;
  int m_experimentWidth = 0;
  wxMenu* m_pPageMenu = nullptr;
  wxStatusBar* m_pStatus = nullptr;
  std::set<UINT> m_hidden;
  std::chrono::steady_clock::time_point m_nextIndicatorRead{};
  std::function<std::vector<TPageMenuItem>()> m_pageSource;
};

// The customise dialog: every toolbar command with a box, checked while it
// shows.
class CToolbarCustomizeDlg : public wxDialog {
 public:
  CToolbarCustomizeDlg(wxWindow* parent, const std::set<UINT>& hidden);
  std::set<UINT> GetHidden() const;
  // The commands in list order (tests).
  const std::vector<UINT>& GetCommands() const { return m_commands; }
  wxCheckListBox* GetList() const { return m_pList; }

 private:
  std::vector<UINT> m_commands;
  wxCheckListBox* m_pList = nullptr;
};
