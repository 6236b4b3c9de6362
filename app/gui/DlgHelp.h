// The experiment guide window "实验指导" (dialog 376): modeless, beside the
// main window, showing a guide (".mht") unpacked by platform/web into a
// private folder. The page is shown in wxWebView (WebKitGTK) when a backend
// is available, else in wxHtmlWindow; closing the window (its close box,
// Escape or Enter) hides it and keeps it for the next guide.
//
// The fallback can be forced: the environment variable
// VANTREL_GUIDE_HTMLWINDOW=1, or CDlgHelp::ForceHtmlWindow(true) before the
// window is made (the window tests under the sanitizers use it: the web
// engine's own processes and threads are not instrumented).
#pragma once
#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include <string>

#include "platform/web/MhtArchive.h"

class wxHtmlWindow;
class wxWebView;
class wxWebViewEvent;
typedef struct _GtkWindowGroup GtkWindowGroup;

class CDlgHelp : public wxDialog {
 public:
  enum { IDD = 376, IDC_EXPLORER = 1154 };
  // The guide window's width beside the main window.
  static constexpr int kWidth = 400;

  explicit CDlgHelp(wxWindow* parent);
  ~CDlgHelp() override;

  // Unpacks the guide at `path` (the earlier guide's folder goes first) and
  // shows its page; a guide that is broken or past a bound shows a short
  // page (string 9951) and is logged.
  void Navigate(const std::string& path);
  // 400 pixels wide, the main window's full height, its right edge on the
  // main window's right edge. Nothing without a main window.
  void PlaceBeside(wxWindow* mainWindow);

  // The page's text as the control has it (tests read the heading back).
  wxString GetPageText() const;
  // The page finished loading (wxWebView loads asynchronously).
  bool IsPageLoaded() const { return m_bLoaded; }
  bool UsesWebView() const { return m_web != nullptr; }
  wxWebView* GetWebView() const { return m_web; }
  wxHtmlWindow* GetHtmlWindow() const { return m_html; }
  const CMhtArchive& GetArchive() const { return m_archive; }
  void RemoveGuideFolder() { m_archive.Remove(); }

  // The guide back in a window group of its own, without a grab, when the
  // toolkit moved it (at idle time, and after it is shown).
  void KeepOwnWindowGroup();

  static void ForceHtmlWindow(bool force);
  // Forced by the call above or by VANTREL_GUIDE_HTMLWINDOW=1.
  static bool IsHtmlWindowForced();

 private:
  void OnClose(wxCloseEvent& event);
  // Escape and Enter end the guide as its close box does.
  void OnCharHook(wxKeyEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnLoaded(wxWebViewEvent& event);
  void ShowPage(const wxString& html);

  CMhtArchive m_archive;
  wxWebView* m_web = nullptr;
  wxHtmlWindow* m_html = nullptr;
  bool m_bLoaded = false;
  // The guide's own window group (one reference held here).
  GtkWindowGroup* m_pGroup = nullptr;
};

// The rectangle of the guide window beside a main window at `main`.
wxRect GuideWindowRect(const wxRect& main);

// The one guide window, made at the first call as a child of `parent` (the
// main window) and again whenever it was destroyed.
CDlgHelp* GetGuideWindow(wxWindow* parent);
// The guide window when it exists, else null.
CDlgHelp* FindGuideWindow();
// Destroys the guide window and its private folder (at program exit).
void DestroyGuideWindow();

// The whole opening of a guide: when it can be read, the guide window is
// made if needed, navigated, placed beside `mainWindow` (when given) and
// shown. FALSE when the guide cannot be read.
BOOL OpenGuide(const std::string& path, wxWindow* mainWindow);
