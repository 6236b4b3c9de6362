// Print preview of the page view: a preview panel takes the place of the
// hidden view in its parent until it is closed, when the view shows again.
// CLabPreviewView shows a chart or the page's snapshot (print modes 0 and 2)
// through the toolkit's page preview of the view's printout, under a row of
// the preview's commands like the table preview's; a table's preview is
// CSpreadPreviewView (pages/gui/SpreadPreview.h), closed the same way.
#pragma once
#include <wx/panel.h>

#include <functional>
#include <map>

#include "pages/TableRules.h"
#include "platform/afx/WinTypes.h"

class wxButton;
class wxPreviewCanvas;
class wxPrintPreview;
class wxPrintout;

class CLabPreviewView : public wxPanel {
 public:
  // Runs a command of the view's (the print command after the preview
  // closed).
  using CommandProc = std::function<void(UINT)>;

  CLabPreviewView() = default;
  ~CLabPreviewView() override;
  // The preview of `printout` (taken over: it goes with the preview). FALSE
  // when the toolkit cannot preview it; nothing is created then.
  BOOL Create(wxWindow* parent, wxPrintout* printout, CommandProc onCommand);

  // The preview's commands (58112 to 58118); FALSE for any other. Print
  // closes the preview, then runs the print command 57607.
  BOOL ExecuteCommand(UINT nCommand);
  void UpdateCommands();
  const TTablePreviewState& GetState() const { return m_state; }
  wxButton* GetButton(UINT nCommand) const;
  wxPrintPreview* GetPrintPreview() const { return m_preview; }
  wxPreviewCanvas* GetCanvas() const { return m_canvas; }
  // The zoom (percent) that shows the whole page in the canvas.
  int WholePageZoom() const;

 private:
  void ApplyZoom();
  void OnSizeEvent(wxSizeEvent& event);

  wxPrintPreview* m_preview = nullptr;
  wxPreviewCanvas* m_canvas = nullptr;
  TTablePreviewState m_state;
  std::map<UINT, wxButton*> m_buttons;
  CommandProc m_onCommand;
};

// Shows `preview` over the place of `covered` (a window of the same parent),
// which is hidden; `onClosed` runs when the preview closes or is destroyed.
void ShowPreviewInPlace(wxWindow* preview, wxWindow* covered, std::function<void()> onClosed);
// The close procedure of a preview: a preview shown in a window's place is
// hidden and goes once its events are done, the window shows again and its
// `onClosed` runs. Nothing for any other window. Returns 0.
int LabPreviewCloseProc(wxWindow* preview);
// The place is forgotten without showing anything (the covered window goes).
void ForgetPreviewPlace(wxWindow* preview);
// The window `preview` stands in for; null when it stands for none.
wxWindow* GetPreviewCovered(wxWindow* preview);
