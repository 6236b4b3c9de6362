// The document's page commands (previous, next, go to, add, delete,
// rename) and its lock and property commands.
#include "app/DocCommandRules.h"
#include "app/FileInfoRules.h"
#include "app/gui/DlgFileInfo.h"
#include "app/gui/LoginDlg.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "pages/PageDialogRules.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabPageAddDlg.h"
#include "pages/gui/PageProperty.h"
#include "platform/afx/Format.h"

namespace {

// The document's information block and lock as the information dialog
// edits them.
class CDocInfoAccess : public IFileInfoDocument {
 public:
  // Only a reference is held, so the document must outlive this object. OnProperties keeps it on
  // the stack for the length of one dialog.
  explicit CDocInfoAccess(CZubDoc& doc) : m_doc(doc) {}
  TFileInfoTexts GetFileInfo() override {
    const CDocumentFile& file = m_doc.GetFile();
    // The values fill the structure by position, so their order here must follow the field order
    // of TFileInfoTexts.
    return {file.GetBlockText(CDocumentFile::BLOCK_NAME), file.GetBlockText(CDocumentFile::BLOCK_EXPERIMENTER),
            file.GetBlockText(CDocumentFile::BLOCK_CLASS), file.GetEquipment()};
  }
  // The texts go straight into the document's file object, and the modified flag is not touched
  // here; OnProperties sets it once the dialog has ended.
  void SetFileInfo(const TFileInfoTexts& texts) override {
    CDocumentFile& file = m_doc.GetFile();
    file.SetBlockText(CDocumentFile::BLOCK_NAME, texts.strName);
    file.SetBlockText(CDocumentFile::BLOCK_EXPERIMENTER, texts.strExperimenter);
    file.SetBlockText(CDocumentFile::BLOCK_CLASS, texts.strClass);
    file.SetEquipment(texts.strEquipment);
  }
  void SetPassword(const std::string& password) override { m_doc.SetPassword(password); }
  BOOL IsUnlocked() override { return m_doc.IsUnlocked(); }

 private:
  CZubDoc& m_doc;
};

}  // namespace

// ---- moving between pages ---------------------------------------------------------------

void CZubDoc::OnPrevPage() {
  const int cur = GetCurPageIndex();
  // This stops at the first page, index 0, and also when the index is negative.
  if (cur <= 0) return;
  ActivatePage(GetView(cur - 1));
  // The current page is part of the file.
  SetModifiedFlag();
}

void CZubDoc::OnNextPage() {
  const int cur = GetCurPageIndex();
  // With three pages and the last one current, 2 + 1 >= 3 ends the command; there is no wrap to
  // the first page.
  if (cur < 0 || cur + 1 >= GetViewCount()) return;
  ActivatePage(GetView(cur + 1));
  SetModifiedFlag();
}

void CZubDoc::OnGotoPage(UINT id) {
  // The menu's id range is fixed while the page count varies, so the count goes along and a
  // negative index means there is no page to go to.
  const int index = GotoPageIndex(id, GetViewCount());
  if (index < 0) return;
  ActivatePage(GetView(index));
  SetModifiedFlag();
}

// ---- adding, deleting and naming pages --------------------------------------------------

void CZubDoc::OnAddPage() {
  // Adding is barred only while collecting, whereas deleting needs the application fully idle.
  if (theApp.IsCollecting()) return;
  // The limit is tested before the dialog opens, so nobody fills in fields for a page that cannot
  // be added. A count equal to the limit is already refused.
  if (GetViewCount() >= kMaxAdvisedPages) {
    ShowMessageText(FormatString(LoadStr(IDS_PAGE_LIMIT).c_str(), std::to_string(kMaxAdvisedPages).c_str()),
                    MB_OK | MB_ICONINFORMATION);
    return;
  }
  TPageAddFields fields;
  {
    CLabPageAddDlg dialog(m_pFrame);
    dialog.m_fields.strName = LoadStr(IDS_NEW_PAGE_NAME);
    dialog.m_fields.bCopyAllowed = TRUE;
    if (dialog.ShowModal() != wxID_OK) return;
    fields = dialog.m_fields;
  }
  // The current view is taken before the new one is created, so it still means the page the user
  // was on. It is both the copy source and the reference for the new position.
  CZubView* cur = GetCurView();
  CZubView* view = CreatePageView();
  if (view == nullptr) return;
  CLabPage& page = view->GetPage();
  BOOL copyFailed = FALSE;
  switch (fields.nContent) {
    case 1: {
      // A missing current view counts as a failed copy. The document's copier, when set, replaces
      // the page's own CopyTo.
      const BOOL copied =
          cur != nullptr && (m_copier ? m_copier(cur->GetPage(), page) : cur->GetPage().CopyTo(&page));
      if (!copied) {
        // Whatever part of the copy arrived goes: the new page starts empty.
        page.DestroyAllWindows();
        // A failed copy does not cancel the command: the page is still added, and the warning
        // waits until it is in place and active.
        copyFailed = TRUE;
      }
      break;
    }
    case 2:
      for (int i = 0; i < fields.nGrids; ++i) page.AddGrid(0);
      for (int i = 0; i < fields.nCharts; ++i) page.AddChart(1);
      break;
    default: break;
  }
  // The name is set after the content, so the one from the dialog stands whatever a copy brought
  // along.
  page.SetPageName(fields.strName);
  // The view is taken out before its position is worked out, so FindView and GetViewCount describe
  // the list without it. With three pages before the command, the count passed on is 3, not 4.
  RemoveView(view);
  InsertView(view, AddedPagePosition(fields.nPosition, FindView(cur), GetViewCount()));
  ActivatePage(view);
  UpdateFrameTitle();
  // Meters are added only now, when the page has been inserted and activated, unlike the tables
  // and charts above.
  if (fields.nContent == 2)
    for (int i = 0; i < fields.nMeters; ++i) page.AddMeter(1);
  SetModifiedFlag();
  if (copyFailed) ShowMessage(IDS_PAGE_COPY_FAILED, MB_OK | MB_ICONWARNING);
}

void CZubDoc::OnDeletePage() {
  if (!theApp.IsIdle() || !IsUnlocked()) return;
  if (GetViewCount() <= 1) {
    ShowMessage(IDS_LAST_PAGE, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (ShowMessage(IDS_DELETE_PAGE_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CZubView* doomed = GetCurView();
  // The index is found while the doomed page is still in the list, so it is valid for GetView only
  // until RemoveView runs.
  const int next = PageAfterDelete(FindView(doomed), GetViewCount());
  if (doomed == nullptr || next < 0) return;
  // The neighbour becomes current first, so the page being removed is no longer the active one.
  // Destroy comes last, and `doomed` must not be used after it.
  ActivatePage(GetView(next));
  RemoveView(doomed);
  doomed->Destroy();
  UpdateFrameTitle();
  SetModifiedFlag();
}

void CZubDoc::OnPageName() {
  CZubView* view = GetCurView();
  if (view == nullptr) return;
  CPageProperty dialog(m_pFrame);
  dialog.m_strName = view->GetPage().GetPageName();
  if (dialog.ShowModal() != wxID_OK) return;
  // Confirming the old name changes nothing and leaves the document unmodified.
  if (!IsPageRenamed(view->GetPage().GetPageName(), dialog.m_strName)) return;
  SetModifiedFlag();
  view->GetPage().SetPageName(dialog.m_strName);
  UpdateFrameTitle();
}

// ---- lock and properties -------------------------------------------------------------------

void CZubDoc::OnUnlock() {
  // The dialog gets the document and works on it directly, so its result is not needed here.
  CLoginDlg dialog(m_pFrame, this);
  dialog.ShowModal();
}

void CZubDoc::OnProperties() {
  CDocInfoAccess access(*this);
  // A changed text or a new password marks the document modified: they
  // would otherwise be lost on closing without the save question.
  CFileInfoChangeWatch watch(access);
  // The dialog reads and writes through the watch, which stands in front of `access`. Both
  // conditions count: OK without a change leaves the flag alone.
  if (EditFileInfo(m_pFrame, watch) == wxID_OK && watch.IsChanged()) SetModifiedFlag();
}
