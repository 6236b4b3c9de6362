// The print preview of a table: the spreadsheet control's preview window
// (id 100) pointed at the table's sheet, under a row of the preview's
// commands (print, next and previous page, one or two pages, zoom in and
// out, close). The margins are 0.5 inch; rows and headers print without
// their colours. The host gives it the closing and the status text.
#pragma once
#include <wx/panel.h>

#include <functional>
#include <map>
#include <string>

#include "pages/TableRules.h"

class CLabGrid;
class CSheetPreview;
class wxButton;
class wxSizer;

// The preview's row of commands (print, next and previous page, one or two
// pages, zoom in and out, close) as buttons of `parent`, each running
// `run` with its command; `buttons` gets them by command.
wxSizer* PreviewCommandRow(wxWindow* parent, std::map<UINT, wxButton*>& buttons, std::function<void(UINT)> run);
// Each button enabled, and the one-or-two-page text, from `state`.
void UpdatePreviewCommandRow(const std::map<UINT, wxButton*>& buttons, const TTablePreviewState& state);

class CSpreadPreviewView : public wxPanel {
 public:
  enum { IDC_PREVIEW = 100 };
  // Closes the preview (the host destroys or hides the view).
  using CloseProc = std::function<void(CSpreadPreviewView*)>;
  using StatusProc = std::function<void(const std::string&)>;

  CSpreadPreviewView() = default;
  // FALSE when there is no table (or it has no sheet): the preview is
  // abandoned and nothing is created.
  BOOL Create(wxWindow* parent, CLabGrid* grid, CloseProc onClose, StatusProc onStatus = {});

  // The preview's commands (58112 to 58118); FALSE for any other.
  BOOL ExecuteCommand(UINT nCommand);
  // Enables the buttons and sets the one-or-two-page text from the state.
  void UpdateCommands();
  const TTablePreviewState& GetState() const { return m_state; }
  CSheetPreview* GetPreview() const { return m_preview; }
  CLabGrid* GetGrid() const { return m_grid; }
  wxButton* GetButton(UINT nCommand) const;
  std::string GetPageText() const { return TablePreviewPageText(m_state); }

  // The pages shown the last time the two-page command ran (all previews).
  static int GetRememberedPages() { return s_nPages; }

 private:
  void ShowPage();

  CLabGrid* m_grid = nullptr;
  CSheetPreview* m_preview = nullptr;
  TTablePreviewState m_state;
  std::map<UINT, wxButton*> m_buttons;
  CloseProc m_onClose;
  StatusProc m_onStatus;
  static int s_nPages;
};
