#include "app/gui/DlgHelp.h"

#include <gtk/gtk.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/StringIds.h"
#include "base/Syslog.h"
#include "platform/afx/TextCodec.h"
#include "widgets/gui/GuiText.h"

namespace {

bool g_bForceHtmlWindow = false;
CDlgHelp* g_pGuideWindow = nullptr;

wxString HtmlEscape(const wxString& text) {
  wxString out;
  for (wxUniChar c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// A page's bytes as text, in the character set the page declares in either
// form of meta element; Latin-1 when it declares none (as the HTML window
// and the web view read such a page) or one the toolkit cannot convert.
wxString DecodeGuidePage(const std::string& bytes) {
  const std::string charset = HtmlDeclaredCharset(bytes);
  if (charset == "utf-8" || charset == "utf8") return wxString::FromUTF8(SanitizeUtf8(bytes));
  if (!charset.empty()) {
    wxCSConv conv(charset);
    if (conv.IsOk()) {
      const wxString text(bytes.data(), conv, bytes.size());
      if (!text.empty() || bytes.empty()) return text;
    }
  }
  return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

// The HTML window breaks lines only at white space, so a Chinese sentence,
// which has none, ran past the guide window's edge. The page's body gets a
// place to break after each Chinese character: a hair space (white space to
// the window, next to nothing on the page) and an empty element, where the
// window starts a new word. None goes before closing punctuation or after
// opening punctuation, so no line starts with "，" or ends with "“".
constexpr wchar_t kBreakSpace = 0x200A;

bool IsCjk(wxUniChar c) {
  const auto v = c.GetValue();
  return (v >= 0x2E80 && v <= 0x9FFF) || (v >= 0xF900 && v <= 0xFAFF) || (v >= 0xFF00 && v <= 0xFFEF);
}

bool IsAmong(wxUniChar c, const wchar_t* set) {
  for (; *set != 0; ++set)
    if (c == *set) return true;
  return false;
}

wxString WithCjkBreaks(const wxString& page) {
  static const wchar_t kNoBreakBefore[] = L"，。、；：？！）」』”’》〉】…";
  static const wchar_t kNoBreakAfter[] = L"（「『“‘《〈【";
  const size_t body = page.Lower().find("<body");
  if (body == wxString::npos) return page;
  wxString out = page.substr(0, body);
  bool inTag = false;
  for (auto it = page.begin() + static_cast<std::ptrdiff_t>(body); it != page.end(); ++it) {
    const wxUniChar c = *it;
    out += c;
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag && IsCjk(c) && !IsAmong(c, kNoBreakAfter)) {
      const auto next = it + 1;
      if (next != page.end() && *next != '<' && !IsAmong(*next, kNoBreakBefore)) {
        out += kBreakSpace;
        out += "<wbr>";
      }
    }
  }
  return out;
}

// The HTML window reads a page's character set only from the http-equiv
// form of meta and every other page as Latin-1: the guides' "<meta
// charset>" gave mangled Chinese and formulas. This one reads the page
// itself and hands the window the text.
class CGuideHtmlWindow : public wxHtmlWindow {
 public:
  using wxHtmlWindow::wxHtmlWindow;

  // FALSE when the page cannot be read.
  bool LoadGuidePage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page's pictures are found beside it, as LoadPage finds them.
    m_FS->ChangePathTo(wxFileSystem::FileNameToURL(wxFileName(ToWx(path))));
    return SetPage(WithCjkBreaks(DecodeGuidePage(bytes)));
  }
};

}  // namespace

void CDlgHelp::ForceHtmlWindow(bool force) { g_bForceHtmlWindow = force; }

bool CDlgHelp::IsHtmlWindowForced() {
  const char* env = std::getenv("VANTREL_GUIDE_HTMLWINDOW");
  return g_bForceHtmlWindow || (env != nullptr && env[0] == '1');
}

CDlgHelp::CDlgHelp(wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_GUIDE_CAPTION), wxDefaultPosition, wxSize(kWidth, 600),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
  if (!IsHtmlWindowForced() && wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_web = wxWebView::New(this, IDC_EXPLORER, wxWebViewDefaultURLStr, wxPoint(0, 0), GetClientSize());
    if (m_web != nullptr) {
      m_web->EnableContextMenu(false);
      m_web->Bind(wxEVT_WEBVIEW_LOADED, &CDlgHelp::OnLoaded, this);
      m_web->Bind(wxEVT_WEBVIEW_ERROR, &CDlgHelp::OnLoaded, this);
    }
  }
  if (m_web == nullptr) m_html = new CGuideHtmlWindow(this, IDC_EXPLORER, wxPoint(0, 0), GetClientSize());
  Bind(wxEVT_CLOSE_WINDOW, &CDlgHelp::OnClose, this);
  Bind(wxEVT_SIZE, &CDlgHelp::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CDlgHelp::OnCharHook, this);
  Bind(wxEVT_IDLE, &CDlgHelp::OnIdle, this);
  // A modal dialog takes the keys and clicks of every window of its window
  // group: Escape pressed in the guide cancelled the new-experiment dialog
  // it was opened from, and clicks in the guide reached nothing. The guide
  // is a group of its own, so what is pressed in it stays its own.
  if (GtkWidget* widget = GetHandle(); widget != nullptr && GTK_IS_WINDOW(widget)) {
    m_pGroup = gtk_window_group_new();
    gtk_window_group_add_window(m_pGroup, GTK_WINDOW(widget));
  }
}

void CDlgHelp::KeepOwnWindowGroup() {
  GtkWidget* widget = GetHandle();
  if (m_pGroup == nullptr || widget == nullptr || gtk_window_get_group(GTK_WINDOW(widget)) == m_pGroup) return;
  // While a modal dialog runs, the toolkit puts a window whose scroll bar
  // is realized back into its parent's group and grabs the input for it (a
  // workaround for one distribution's scroll bars), a grab nothing takes
  // back: the main window took no click after the new-experiment dialog
  // closed. The grab goes and the guide returns to its own group.
  if (gtk_widget_has_grab(widget)) gtk_grab_remove(widget);
  gtk_window_group_add_window(m_pGroup, GTK_WINDOW(widget));
}

void CDlgHelp::OnIdle(wxIdleEvent& event) {
  event.Skip();
  KeepOwnWindowGroup();
}

CDlgHelp::~CDlgHelp() {
  if (g_pGuideWindow == this) g_pGuideWindow = nullptr;
  if (m_pGroup != nullptr) g_object_unref(m_pGroup);
}

void CDlgHelp::OnClose(wxCloseEvent& event) {
  // A modeless dialog ends by hiding; the window is kept for the next guide.
  if (event.CanVeto()) {
    event.Veto();
    Hide();
    return;
  }
  Destroy();
}

void CDlgHelp::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.GetModifiers() == wxMOD_NONE && (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
    // Ends the guide as its close box does; the key goes no further.
    Close();
    return;
  }
  event.Skip();
}

void CDlgHelp::OnSize(wxSizeEvent& event) {
  event.Skip();
  wxWindow* page = m_web != nullptr ? static_cast<wxWindow*>(m_web) : static_cast<wxWindow*>(m_html);
  if (page != nullptr) page->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
}

void CDlgHelp::OnLoaded(wxWebViewEvent& event) {
  m_bLoaded = true;
  event.Skip();
}

void CDlgHelp::ShowPage(const wxString& html) {
  m_bLoaded = false;
  if (m_web != nullptr) {
    m_web->SetPage(html, wxString());
  } else {
    wxLogNull quiet;
    m_html->SetPage(html);
    m_bLoaded = true;
  }
}

void CDlgHelp::Navigate(const std::string& path) {
  if (!m_archive.Unpack(path)) {
    theSyslog.WriteLog(1, TRUE, "Guide %s not shown: %s (%s)\n", path.c_str(), MhtErrorName(m_archive.GetError()),
                       m_archive.GetErrorDetail().c_str());
    ShowPage("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body><p>" +
             HtmlEscape(WxStr(IDS_GUIDE_BROKEN)) + "</p></body></html>");
    return;
  }
  m_bLoaded = false;
  if (m_web != nullptr) {
    m_web->LoadURL(wxFileSystem::FileNameToURL(wxFileName(ToWx(m_archive.GetPagePath()))));
  } else {
    // A picture of the guide the HTML window cannot read would otherwise
    // open the toolkit's error dialog over the guide.
    wxLogNull quiet;
    static_cast<CGuideHtmlWindow*>(m_html)->LoadGuidePage(m_archive.GetPagePath());
    m_bLoaded = true;
  }
}

wxString CDlgHelp::GetPageText() const {
  if (m_web != nullptr) {
    // GetPageText needs the toolkit's web extension, which a distribution
    // may install where the toolkit does not look; the page's own script
    // engine needs nothing.
    wxString text;
    if (m_web->RunScript("document.body ? document.body.innerText : ''", &text) && !text.empty()) return text;
    return m_web->GetPageText();
  }
  if (m_html == nullptr) return wxString();
  // Without the breaks put between Chinese characters.
  wxString text = m_html->ToText();
  text.Replace(wxString(kBreakSpace), wxString());
  return text;
}

wxRect GuideWindowRect(const wxRect& main) {
  return wxRect(main.GetRight() + 1 - CDlgHelp::kWidth, main.GetTop(), CDlgHelp::kWidth, main.GetHeight());
}

void CDlgHelp::PlaceBeside(wxWindow* mainWindow) {
  if (mainWindow == nullptr) return;
  SetSize(GuideWindowRect(mainWindow->GetRect()));
}

CDlgHelp* GetGuideWindow(wxWindow* parent) {
  if (g_pGuideWindow == nullptr) g_pGuideWindow = new CDlgHelp(parent);
  return g_pGuideWindow;
}

CDlgHelp* FindGuideWindow() { return g_pGuideWindow; }

void DestroyGuideWindow() {
  if (g_pGuideWindow == nullptr) return;
  // The private folder goes now; the window at the toolkit's next idle time
  // or its clean-up.
  g_pGuideWindow->RemoveGuideFolder();
  g_pGuideWindow->Destroy();
  g_pGuideWindow = nullptr;
}

BOOL OpenGuide(const std::string& path, wxWindow* mainWindow) {
  if (!IsGuideReadable(path)) return FALSE;
  CDlgHelp* guide = GetGuideWindow(mainWindow);
  guide->Navigate(path);
  guide->PlaceBeside(mainWindow);
  guide->Show();
  guide->KeepOwnWindowGroup();
  return TRUE;
}
