// CDlgSpecBase: the base of the special-experiment windows the special page
// hosts (Geiger counter, spirometer, double slit). A child panel on white
// that receives the special sensor's raw bytes and the acquisition's start
// and refresh calls; Escape and Enter are swallowed so neither closes the
// hosted window. It keeps no record of its own.
//
// Its picture is drawn into memory (DrawPicture), never read back from the
// screen, and saved as a Windows bitmap; the save dialog starts in the
// students' experiment folder under the program folder when that exists,
// without changing the process's working folder.
#pragma once
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <string>

#include "platform/afx/WinTypes.h"

class CDlgSpecBase : public wxPanel {
 public:
  CDlgSpecBase() = default;
  ~CDlgSpecBase() override = default;

  // Makes the window and its controls as a child of `parent`.
  virtual BOOL Create(wxWindow* parent) = 0;
  // Centres the window in `pParent`; cx and cy are not used.
  virtual void PlaceWindow(wxWindow* pParent, int cx, int cy);
  // The bytes of one special-data notice.
  virtual void OnRecvSpecData(int nLen, const BYTE* pData) {}
  virtual void OnStartSampling() {}
  virtual void OnAppendData(long lNewCount, BOOL bSlowMode) {}

  // The client area drawn into a bitmap.
  wxBitmap DrawPicture();
  // Writes the picture as a BMP file; FALSE when it cannot be written.
  BOOL SavePictureTo(const std::string& path);
  // The save dialog with `defaultName`, then the file; a cancelled dialog
  // and a failed write both show the failure message.
  void SavePicture(UINT defaultNameId);

  // The save dialog (tests put their own): the folder to start in (empty:
  // the dialog's choice), the file name and the filter; TRUE with the
  // chosen path, FALSE when cancelled.
  using SaveDialogFn = std::function<BOOL(wxWindow* parent, const std::string& folder,
                                          const std::string& name, const std::string& filter,
                                          std::string* path)>;
  static void SetSaveDialog(SaveDialogFn fn);

 protected:
  // Creates the panel white and with the key filter.
  BOOL CreateBase(wxWindow* parent, const wxSize& size);
  // Whites every child's background (static texts are drawn on it) but
  // the radio buttons and check boxes, which show this window through.
  void WhitenChildren();
  // The picture: white, then the children as they show, then the window's
  // own drawing.
  virtual void DrawContent(wxDC& dc);
  // The controls, drawn as they look (texts, edits, buttons, boxes).
  void DrawChildren(wxDC& dc);

 private:
  void OnCharHook(wxKeyEvent& event);
};

// The hosted window for a sensor type: 10 the double slit, 16 the Geiger
// counter, 56 the spirometer; null for every other type. Not yet created.
CDlgSpecBase* MakeSpecDlg(int sensorType);
// Makes the window for `sensorType` as a child of `page`, places it in the
// page's client area and shows it; null for other types.
CDlgSpecBase* CreateSpecDlg(wxWindow* page, int sensorType);
