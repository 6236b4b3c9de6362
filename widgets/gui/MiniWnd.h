// The floating text window that the chart's result windows build on: a
// small pop-up with caption and close box showing a text of one or more
// lines, white, 10 pixels in from every edge; its width only grows (to the
// widest text so far, at least 200 and in steps of 50). Right button: a menu
// with "复制(&C)" putting the text on the clipboard.
//
// The object lives on when its window is closed, and ShowAt makes the window
// again, so the owner keeps one CMiniWnd for the window's whole use.
#pragma once
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <string>

class wxWindow;
class CMiniWndWindow;

class CMiniWnd {
 public:
  enum { IDD = 171, IDR_MENU = 301, ID_COPY = 33045 };

  explicit CMiniWnd(wxWindow* parent);
  virtual ~CMiniWnd();
  CMiniWnd(const CMiniWnd&) = delete;
  CMiniWnd& operator=(const CMiniWnd&) = delete;

  void SetText(const char* text);
  void SetTitle(const char* title);
  // Makes the window when needed, sets the text (the current one for null),
  // moves it to `point` (screen coordinates), or as near to it as keeps the
  // window inside the work area of the screen the point is on, and shows
  // it. Returns 0. A text that makes the shown window larger keeps it
  // inside that screen too.
  int ShowAt(const wxPoint& point, const char* text);
  // Destroys the window: TRUE when there was one.
  virtual bool Close();
  // After the window was destroyed (the result windows override it).
  virtual void OnMiniWndDestroy() {}

  const std::string& GetText() const { return m_strText; }
  const std::string& GetTitle() const { return m_strCaption; }
  int GetWidest() const { return m_nWidest; }
  const wxFont& GetFont() const { return m_font; }
  // The window, null while there is none.
  wxWindow* GetWindow() const;
  // Menu item 33045.
  void CopyText();

 private:
  friend class CMiniWndWindow;
  void WindowDestroyed();
  void Resize();
  void MoveInsideScreen(const wxPoint& wanted);

  wxWindow* m_parent;
  std::string m_strText;
  std::string m_strCaption;
  wxFont m_font;
  int m_nWidest = 0;
  CMiniWndWindow* m_wnd = nullptr;
};
