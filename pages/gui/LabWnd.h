// CLabWnd: the common base of the display windows of an experiment page
// (tables, charts, meters). The page reaches every window through the
// virtual operations below; the base carries the owner page, the selected
// state with its border and the shared selection marker, the right-button
// menu of the window kind with its commands, the data-change observer, the
// modified notifier and the base record written before each window's body.
#pragma once
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataSubject.h"
#include "base/ModifiedNotifier.h"
#include "pages/LabPageFace.h"
#include "pages/LabWndRules.h"
#include "platform/afx/Object.h"

class CArchive;
class CDataGroup;
class wxMenu;
class wxPaintDC;

// Serialisable and creatable by class name (the object base stands in for
// the class library's window class, which is one), so that a page writes
// and reads its windows as objects with their class name.
class CLabWnd : public wxWindow, public CObject, public CDataObserver, public CModifiedNotifier {
  VANTREL_DECLARE_SERIAL(CLabWnd)

 public:
  // Both bases answer IsKindOf, each for its own class records.
  using wxObject::IsKindOf;
  using CObject::IsKindOf;

  // nAttr: 1 when the page added the window by itself, 0 when the user did.
  explicit CLabWnd(int nAttr = 0);
  ~CLabWnd() override;

  // Creates the window as a hidden child with an empty title; makes the
  // shared selection marker when it has no window yet.
  virtual BOOL Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID);
  // Clears the owner page, lets go of the window's columns and asks the
  // page to remove (destroy and delete) the window, then to lay the page
  // out again. Nothing without an owner page. The object is gone afterwards.
  virtual void Remove();
  // Stops observing every column the window shows and forgets them. The
  // page calls it when it gives the window up: the toolkit deletes the
  // window later, when it is idle again, and the columns may be deleted
  // before that without a word to any window (the experiment's emptying).
  // The base shows no column.
  virtual void ReleaseColumns() {}
  virtual void ShowProperties() {}
  virtual void ZoomAll() {}
  virtual void ZoomIn() {}
  virtual void ZoomOut() {}
  virtual void SavePicture() {}
  virtual void Copy() {}
  virtual void ExportToExcel() {}
  virtual void Paste() {}
  // Also the index of the page's window list: 0 meters, 1 tables, 2 charts;
  // 4 a plain base window.
  virtual int GetKind() { return 4; }
  virtual void OnReplayGroup(CDataGroup* pGroup) {}
  virtual void OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) {}
  virtual void OnStartSampling() { m_nShownCount = 0; }
  virtual void OnAppendData(long lNewCount, BOOL bSlowMode) {}
  virtual void UpdateSelectionBorder();
  virtual void ShowSelectionFlag(BOOL bShow);

  // The base ignores every column event.
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override {}

  BOOL IsSelected() const { return m_bSelected; }
  void SetSelected(BOOL bSelected);
  // The selection border: a thin dark line the window draws along its
  // client area's edges while it is selected (the toolkit draws no border
  // for a style changed after creation). Its width, 1 or 0, and the client
  // area inside it, where the window's content goes.
  int GetBorderWidth() const { return m_bBorder ? 1 : 0; }
  wxRect GetContentRect() const;
  ILabPage* GetOwnerPage() const { return m_pOwnerPage; }
  void SetOwnerPage(ILabPage* page) { m_pOwnerPage = page; }
  int GetAttr() const { return m_nAttr; }
  int GetMenuId() const { return m_nMenuId; }
  const std::vector<BYTE>& GetExtraData() const { return m_extra; }

  // The base record: creation attribute, extra-data length (always 0 when
  // written) and bytes.
  void Serialize(CArchive& ar) override;

  // The right-button menu as it would pop up now (greyed by the run state,
  // checked by the window's state); the caller owns it.
  wxMenu* MakeContextMenu();
  // Runs one command of the window's message map; FALSE when it is not one.
  BOOL ExecuteCommand(UINT nCommand);
  // The process-wide window-class name, empty until the first window.
  static const std::string& GetWndClassName();
  // The toolkit's menu item ids stay below 0x7FFF: a command number lives
  // in a menu as command - kMenuIdBase.
  static constexpr int kMenuIdBase = 0x7000;
  static int ToMenuItemId(UINT nCommand) { return static_cast<int>(nCommand) - kMenuIdBase; }
  static UINT FromMenuItemId(int id) { return static_cast<UINT>(id + kMenuIdBase); }

 protected:
  // The chart state the chart menu's check marks show; FALSE for windows
  // without one.
  virtual BOOL GetChartMenuState(TChartMenuState& state) { return FALSE; }
  // The chart-only commands (display style, hint, auto modes, report).
  virtual BOOL OnChartCommand(UINT nCommand) { return FALSE; }
  // A window's own further greying of its menu, after the base rules.
  virtual void AdjustContextMenu(std::vector<TLabMenuItem>& items) {}
  // A window's own commands, asked before the chart commands.
  virtual BOOL OnWindowCommand(UINT nCommand) { return FALSE; }
  // Mouse activation: selects an unselected window.
  void ActivateByMouse();
  // Binds the activation and the context menu to a child that covers the
  // window (the chart control).
  void BindMouseOf(wxWindow* child);
  // The window's paint handler draws its content, then the selection
  // border over it. The content of the base: the background colour.
  virtual void PaintContent(wxPaintDC& dc);
  // The border came or went: a window whose child covers it puts the child
  // into GetContentRect, so that the border shows around it.
  virtual void PlaceContent() {}

  int m_bReplaying = 0;
  int m_nMenuId = 0;
  ILabPage* m_pOwnerPage = nullptr;
  int m_nShownCount = 0;
  int m_nAttr = 0;
  BOOL m_bSelected = FALSE;
  BOOL m_bBorder = FALSE;  // the selection border is drawn
  std::vector<BYTE> m_extra;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouseDown(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
};
