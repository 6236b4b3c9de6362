// The new-experiment dialog "新实验" (dialog 344): the lab types of the
// template root as a tab strip (a wxNotebook of empty pages) above the one
// template list, the three view buttons, the chosen template's sensors, the
// automatic identification check box and the link to the template's guide.
// It only chooses: on OK the application opens GetTemplatePath as a new
// experiment. The tab shown last is stored when the window goes, whichever
// button ended it. Its rules are window-free in app/NewExperimentRules.h.
#pragma once
#include <wx/dialog.h>

#include <functional>
#include <string>

#include "platform/afx/WinTypes.h"

class CFileListCtrl;
class CImageButton;
class CStyledLabel;
class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxListEvent;
class wxNotebook;
class wxStaticText;

// What the guide link does with a present guide: the guide window's whole
// opening (made when needed, navigated, placed beside the main window when
// there is one, shown). The window program installs it; without one the
// link does nothing.
using GuideOpener = std::function<BOOL(const std::string& guidePath, wxWindow* mainWindow)>;
void SetGuideOpener(GuideOpener opener);
const GuideOpener& GetGuideOpener();

class CDlgNew : public wxDialog {
 public:
  enum {
    IDD = 344,
    IDC_AUTO_IDENTIFY = 1049,
    IDC_TEMPLATES = 1059,
    IDC_VIEW_ICONS = 1105,
    IDC_VIEW_LIST = 1106,
    IDC_VIEW_DETAILS = 1107,
    IDC_LAB_TYPES = 1112,
    IDC_INFO = 1125,
    IDC_GUIDE_LINK = 1153,
  };

  // `parent` is the main window (the guide goes beside it); the
  // application passes none. `programDir` holds the template roots; the
  // program folder by default.
  explicit CDlgNew(wxWindow* parent, const std::string& programDir = std::string());
  ~CDlgNew() override;

  // The folder the list shows, the chosen template's name and ".kavo".
  std::string GetTemplatePath() const;
  const std::string& GetTemplateName() const { return m_strTemplateName; }
  BOOL GetAutoIdentify() const { return m_bAutoIdentify; }

  wxNotebook* GetTabs() const { return m_tabs; }
  CFileListCtrl* GetList() const { return m_list; }
  wxStaticText* GetInfo() const { return m_info; }
  CStyledLabel* GetGuideLink() const { return m_link; }
  wxCheckBox* GetAutoIdentifyBox() const { return m_check; }
  wxButton* GetOkButton() const { return m_ok; }
  // The information text as the rule made it (the label shows it with
  // plain line ends).
  const std::string& GetInfoText() const { return m_strInfo; }
  // The text of the selected tab; empty without tabs.
  std::string GetSelectedLabType() const;

  // The handlers, reached by the controls' events (tests call them too).
  void SelectTab(int index);
  void SelectTemplate(long item);
  void OpenGuide();
  void OnOK(wxCommandEvent& event);

 private:
  void ListLabType();
  void SelectFirstTemplate();
  void UpdateOkButton();
  void OnTabChanged(wxBookCtrlEvent& event);
  void OnItemSelected(wxListEvent& event);
  void OnItemDeselected(wxListEvent& event);
  void OnItemActivated(wxListEvent& event);
  void OnView(wxCommandEvent& event);
  void OnGuideLink(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  std::string m_strProgramDir;
  std::string m_strRoot;
  std::string m_strTemplateName;
  std::string m_strInfo;
  BOOL m_bAutoIdentify = FALSE;
  wxWindow* m_pMainWindow = nullptr;
  wxNotebook* m_tabs = nullptr;
  CFileListCtrl* m_list = nullptr;
  CImageButton* m_views[3] = {nullptr, nullptr, nullptr};
  wxStaticText* m_info = nullptr;
  wxCheckBox* m_check = nullptr;
  CStyledLabel* m_link = nullptr;
  wxButton* m_ok = nullptr;
};

// The dialog run modally over `mainWindow` (null: none): TRUE and the
// chosen template's path on OK. The main frame's RunNewExperimentDialog
// (IMainFrameLink) calls it; `programDir` as for the dialog.
BOOL RunNewExperimentDialog(wxWindow* mainWindow, std::string* templatePath,
                            const std::string& programDir = std::string());
