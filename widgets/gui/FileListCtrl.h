// The template list: the files of one folder with one extension, with the
// desktop's icons and type names (CShellFileInfo, from the MIME database
// and the icon theme through wxWidgets), in four columns: name without the
// extension, size in KB, type, modification time.
#pragma once
#include <wx/bitmap.h>
#include <wx/listctrl.h>

#include <functional>
#include <string>

class wxImageList;

class CShellFileInfo {
 public:
  // The size of the desktop's small (16) or large (32) file icons; what the
  // Windows shell's system image list was asked for.
  static wxSize GetSystemImageList(bool small);
  // The icon the desktop shows for a file of that name (the file need not
  // exist); a plain file's icon when its type has none.
  static wxBitmap GetFileIcon(const std::string& path, bool small);
  // The type name of a file of that name; empty when the desktop has none.
  static std::string GetTypeName(const std::string& path);
};

class CFileListCtrl : public wxListCtrl {
 public:
  CFileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_ICON | wxLC_SINGLE_SEL);
  ~CFileListCtrl() override;

  bool Init();
  // Lists `folder`'s files "*.ext" (`ext` without the dot) that `listed`
  // takes (given the file's path; every one without it); nothing happens
  // when folder and extension are the ones shown.
  void Fill(const std::string& folder, const std::string& ext,
            std::function<bool(const std::string&)> listed = {});
  // Switches the view (wxLC_ICON, wxLC_LIST, wxLC_REPORT) and lists the
  // folder again: the toolkit's list drops its items and columns when its
  // view changes.
  void SetView(long mode);
  const std::string& GetFolder() const { return m_strFolder; }
  const std::string& GetExtension() const { return m_strExt; }
  // How many times the folder was read (tests).
  int GetReadCount() const { return m_nReads; }

 private:
  std::string m_strFolder;
  std::string m_strExt;
  std::function<bool(const std::string&)> m_listed;
  bool m_bColumnsSet = false;
  bool m_bInitDone = false;
  wxImageList* m_pLarge = nullptr;
  wxImageList* m_pSmall = nullptr;
  int m_nReads = 0;
};
