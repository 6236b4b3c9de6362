/*
 * Lists the files of one folder with icons and, in report view, size, type and time. Fill reads
 * the folder and calls Init when the image lists or columns must be set up; SetView forces both to
 * run again. The two image lists are filled in step, so one index serves an item in either size.
 * CShellFileInfo gets icons and type names from the desktop's MIME database by extension alone.
 */
#include "base/StringIds.h"
#include "widgets/gui/FileListCtrl.h"

#include <wx/artprov.h>
#include <wx/iconloc.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/mimetype.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "widgets/WidgetRules.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

namespace {

// Gives the extension without its dot: "a.tar.gz" gives "gz", and ".profile" gives an empty string
// because a leading dot starts a name.
std::string ExtensionOf(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  return ext.empty() ? ext : ext.substr(1);
}

wxBitmap Fit(const wxBitmap& bitmap, int side) {
  if (!bitmap.IsOk() || (bitmap.GetWidth() == side && bitmap.GetHeight() == side)) return bitmap;
  return wxBitmap(bitmap.ConvertToImage().Rescale(side, side, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

wxSize CShellFileInfo::GetSystemImageList(bool small) { return small ? wxSize(16, 16) : wxSize(32, 32); }

// Tries the icon registered for the extension and falls back to the stock file icon when any step
// fails. Fit brings the result to 16 or 32 pixels, as the image lists hold one size each.
wxBitmap CShellFileInfo::GetFileIcon(const std::string& path, bool small) {
  const int side = GetSystemImageList(small).x;
  const std::string ext = ExtensionOf(path);
  if (!ext.empty()) {
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(ToWx(ext)));
    wxIconLocation location;
    if (type && type->GetIcon(&location) && location.IsOk()) {
      wxIcon icon(location);
      if (icon.IsOk()) return Fit(wxBitmap(icon), side);
    }
  }
  return Fit(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, wxSize(side, side)), side);
}

std::string CShellFileInfo::GetTypeName(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  if (ext.empty()) return std::string();
  std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(ToWx(ext)));
  wxString description;
  if (!type || !type->GetDescription(&description)) return std::string();
  return FromWx(description);
}

CFileListCtrl::CFileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxListCtrl(parent, id, pos, size, style) {}

// SetImageList does not pass ownership, so the lists are detached first and then deleted here.
CFileListCtrl::~CFileListCtrl() {
  SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
  SetImageList(nullptr, wxIMAGE_LIST_SMALL);
  delete m_pLarge;
  delete m_pSmall;
}

// Starts over with empty image lists and no items. The old lists are detached before they are
// deleted, so the control never points at a freed one. Outside report view no columns are made,
// and m_bColumnsSet stays false so that Fill calls Init again once that view is on.
bool CFileListCtrl::Init() {
  const wxSize large = CShellFileInfo::GetSystemImageList(false);
  const wxSize small = CShellFileInfo::GetSystemImageList(true);
  SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
  SetImageList(nullptr, wxIMAGE_LIST_SMALL);
  delete m_pLarge;
  delete m_pSmall;
  m_pLarge = new wxImageList(large.x, large.y, true);
  m_pSmall = new wxImageList(small.x, small.y, true);
  SetImageList(m_pLarge, wxIMAGE_LIST_NORMAL);
  SetImageList(m_pSmall, wxIMAGE_LIST_SMALL);
  DeleteAllItems();
  if (!InReportView()) {
    m_bInitDone = true;
    m_bColumnsSet = false;
    return true;
  }
  if (GetColumnCount() != 4) {
    DeleteAllColumns();
    // The widths were given for the Windows dialog font: scaled to ours.
    InsertColumn(0, WxStr(IDS_FILE_NAME), wxLIST_FORMAT_LEFT, ScaleWindowsPixels(this, 200));
    InsertColumn(1, WxStr(IDS_FILE_SIZE), wxLIST_FORMAT_LEFT, ScaleWindowsPixels(this, 70));
    InsertColumn(2, WxStr(IDS_FILE_TYPE), wxLIST_FORMAT_LEFT, ScaleWindowsPixels(this, 120));
    InsertColumn(3, WxStr(IDS_FILE_MODIFIED), wxLIST_FORMAT_LEFT, ScaleWindowsPixels(this, 120));
  }
  m_bColumnsSet = true;
  m_bInitDone = true;
  return true;
}

// Asking again for the folder and extension already shown returns at once: the disk is not read,
// and the new `listed` is not stored.
void CFileListCtrl::Fill(const std::string& folder, const std::string& ext,
                         std::function<bool(const std::string&)> listed) {
  if (folder == m_strFolder && ext == m_strExt && m_bInitDone) return;
  m_listed = std::move(listed);
  // The columns belong to the details view: set up again when it is on.
  if (!m_bInitDone || (InReportView() && !m_bColumnsSet)) Init();
  m_strFolder = folder;
  m_strExt = ext;
  DeleteAllItems();
  m_pLarge->RemoveAll();
  m_pSmall->RemoveAll();
  ++m_nReads;
  namespace fs = std::filesystem;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == ".." || it->is_directory(ec) || !MatchesExtension(name, ext)) continue;
    const std::string path = folder + "/" + name;
    if (m_listed && !m_listed(path)) continue;
    // Both lists were just emptied and get one icon per file, so the index from the large list
    // also fits the small one.
    const int image = m_pLarge->Add(CShellFileInfo::GetFileIcon(path, false));
    m_pSmall->Add(CShellFileInfo::GetFileIcon(path, true));
    const long item = InsertItem(GetItemCount(), ToWx(StripListedExtension(name, ext)), image);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && InReportView()) {
      SetItem(item, 1, ToWx(FileSizeText(static_cast<std::uint64_t>(st.st_size))));
      char when[128] = "";
      std::tm tm {};
      localtime_r(&st.st_mtime, &tm);
      // "%c" as the Windows C runtime writes it in its default locale.
      std::strftime(when, sizeof when, "%m/%d/%y %H:%M:%S", &tm);
      SetItem(item, 3, ToWx(when));
    }
    const std::string type = CShellFileInfo::GetTypeName(path);
    if (!type.empty() && InReportView()) SetItem(item, 2, ToWx(type));
  }
}

// Copies folder and extension before clearing the members: Fill takes references and must see a
// difference to read again. The stored filter is passed on, so the same files are listed in the
// new view.
void CFileListCtrl::SetView(long mode) {
  SetSingleStyle(mode);
  m_bInitDone = false;
  m_bColumnsSet = false;
  const std::string folder = m_strFolder, ext = m_strExt;
  m_strFolder.clear();
  m_strExt.clear();
  if (!folder.empty() || !ext.empty()) {
    Fill(folder, ext, m_listed);
  } else {
    Init();
  }
}
