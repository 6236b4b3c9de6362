// Fuzz targets of readers that run inside the program's windows: the page
// part read by a real experiment page with its real meters, tables and
// charts, as a page view reads it when a document opens. They need the
// toolkit in a display (the programs run under tools/with-display.sh).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "app/gui/ZubWxApp.h"
#include "base/DocVersions.h"
#include "base/MessageService.h"
#include "data/DataGroup.h"
#include "data/DataManager.h"
#include "pages/LabPageFace.h"
#include "pages/PageLayout.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabSplitterWnd.h"
#include "pages/gui/LabWnd.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

namespace fuzz {
namespace {

// Questions answered as nobody is there to answer them: a dialog would wait.
class CQuietMessages : public IMessageService {
 public:
  int Show(const std::string&, UINT type) override { return DefaultAnswer(type); }
};
CQuietMessages g_quietMessages;

class CQuietHost : public ILabPageHost {
 public:
  void UpdatePageBorder(BOOL) override {}
};
CQuietHost g_pageHost;

// The frame the pages fill, as a page view does; it stays hidden.
wxFrame* g_frame = nullptr;

// The document version a page is read under, picked by an input byte.
DWORD PageVersion(std::uint8_t b) {
  static const DWORD versions[] = {kDocVersion3000, kDocVersion4100, kDocVersion4101, kDocVersion5000,
                                   kDocVersionCurrent};
  return versions[b % 5];
}
constexpr char kCurrentPageVersionByte = 4;
constexpr char kVersion5PageVersionByte = 3;

CLabPage* MakePage() {
  auto* page = new CLabPage;
  page->SetHost(&g_pageHost);
  if (!page->CreatePage(g_frame, wxRect(wxPoint(0, 0), g_frame->GetClientSize()), 0))
    Broken("lab_page", "a page window cannot be made");
  return page;
}

void DestroyPage(CLabPage* page) {
  page->Destroy();
  // Windows removed the toolkit's deferred way go now.
  wxTheApp->ProcessPendingEvents();
}

std::vector<BYTE> PageBytes(CLabPage* page) {
  CArchive ar;
  ar.SetFileVersion(kDocVersionCurrent);
  page->Serialize(ar);
  return ar.GetBuffer();
}

// What a page is, its sizes aside: each window's record in list order and
// the shape of its tree (flags, places, grids, pane maps). Sizes settle as
// the layout lays them out: a stored size below its minimum lays its pane
// out at nothing, and the page writes that, so a damaged size may read
// back as another one.
std::vector<BYTE> PageShape(CLabPage* page) {
  CArchive ar;
  ar.SetFileVersion(kDocVersionCurrent);
  for (int kind = 0; kind < kPageWindowKinds; ++kind) {
    ar << static_cast<std::int32_t>(page->GetCount(kind));
    for (CLabWnd* w : page->GetWindows(kind)) w->Serialize(ar);
  }
  for (CLabSplitterWnd* s : page->GetSplitters()) {
    TSplitterRecord record = s->Record();
    record.rowInfo.assign(static_cast<std::size_t>(record.nRows), TRowColInfo{});
    record.colInfo.assign(static_cast<std::size_t>(record.nCols), TRowColInfo{});
    record.Serialize(ar);
  }
  return ar.GetBuffer();
}

// A page as a document leaves it: at most six windows of a kind, each a
// made window of the page, inside the page or one of its splitters.
void CheckPage(CLabPage* page) {
  for (int kind = 0; kind < kPageWindowKinds; ++kind) {
    const std::vector<CLabWnd*>& list = page->GetWindows(kind);
    if (list.size() > static_cast<std::size_t>(kMaxWindowsOfKind)) Broken("lab_page", "more than six of a kind");
    for (CLabWnd* w : list) {
      if (w == nullptr) Broken("lab_page", "a window list holds no window");
      if (w->GetOwnerPage() != page || w->GetKind() != kind) Broken("lab_page", "a window of another page or list");
      if (w->GetHandle() == nullptr) Broken("lab_page", "a window that was not made");
      wxWindow* parent = w->GetParent();
      bool inPage = parent == page;
      for (CLabSplitterWnd* s : page->GetSplitters()) inPage = inPage || parent == s;
      if (!inPage) Broken("lab_page", "a window outside its page");
    }
  }
}

// The page part as the page view reads it, the first byte picking the
// document version: a refused part leaves the page empty; a read page is
// as a document leaves it, and what it writes another page reads into the
// same page. Its windows' columns are those of a small document
// (fuzz::MakeSmallDocument).
void LabPageTarget(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  MakeSmallDocument();
  CLabPage* page = MakePage();
  bool read = true;
  try {
    CArchive ar(data + 1, size - 1);
    ar.SetFileVersion(PageVersion(data[0]));
    page->Serialize(ar);
  } catch (const CArchiveException&) {
    read = false;
  } catch (const CInvalidArgException&) {
    read = false;
  }
  if (!read) {
    for (int kind = 0; kind < kPageWindowKinds; ++kind)
      if (page->GetCount(kind) != 0) Broken("lab_page", "a refused page part left windows");
    if (!page->GetSplitters().empty()) Broken("lab_page", "a refused page part left splitters");
  } else {
    CheckPage(page);
    const std::vector<BYTE> first = PageBytes(page);
    CLabPage* again = MakePage();
    try {
      CArchive in(first.data(), first.size());
      in.SetFileVersion(kDocVersionCurrent);
      again->Serialize(in);
    } catch (const CException&) {
      Broken("lab_page", "a written page part does not read again");
    }
    CheckPage(again);
    if (PageShape(again) != PageShape(page)) Broken("lab_page", "a page read again is another page");
    DestroyPage(again);
  }
  DestroyPage(page);
  theDataManager.RemoveAll();
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
}

// Pages written by real pages over the small document: empty, one window
// of each kind showing its columns, full lists with a nested tree, and a
// version-5 page.
std::vector<std::string> LabPageSeeds() {
  struct TMix {
    int meters, grids, charts;
  };
  const TMix mixes[] = {{0, 0, 0}, {1, 1, 1}, {6, 2, 3}, {0, 3, 4}, {2, 0, 1}};
  std::vector<std::string> seeds;
  for (const TMix& mix : mixes) {
    MakeSmallDocument();
    CLabPage* page = MakePage();
    for (int i = 0; i < mix.meters; ++i) page->AddMeter(1);
    for (int i = 0; i < mix.grids; ++i) page->AddGrid(1);
    for (int i = 0; i < mix.charts; ++i) page->AddChart(1);
    CDataGroup* live = theDataManager.GetLiveGroup();
    page->AddDataItem(live->FindItemBySymbol("t"), 4);
    page->AddDataItem(live->FindItemBySymbol("U"), 7);
    page->RecalcLayout();
    const std::vector<BYTE> bytes = PageBytes(page);
    seeds.push_back(std::string(1, kCurrentPageVersionByte) + std::string(bytes.begin(), bytes.end()));
    if (mix.charts == 1)
      seeds.push_back(std::string(1, kVersion5PageVersionByte) + std::string(bytes.begin(), bytes.end()) +
                      std::string(4, '\0'));
    DestroyPage(page);
    theDataManager.RemoveAll();
  }
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  return seeds;
}

}  // namespace

bool StartWindows() {
  static int state = 0;  // 1 started, -1 cannot start
  if (state != 0) return state > 0;
  state = -1;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  static int argc = 1;
  static char arg0[] = "vantrel_fuzz";
  static char* argv[] = {arg0, nullptr};
  auto* app = new CZubWxApp;
  wxApp::SetInstance(app);
  if (!wxEntryStart(argc, argv)) return false;  // the toolkit deletes the application
  // A failed check of the toolkit is a fault of ours, not a question.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "toolkit check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
  });
  SetUp();
  app->StartWindowSide(false);
  SetMessageService(&g_quietMessages);
  g_frame = new wxFrame(nullptr, wxID_ANY, "vantrel fuzz");
  g_frame->SetClientSize(1000, 800);
  state = 1;
  return true;
}

const std::vector<TTarget>& WindowTargets() {
  static const std::vector<TTarget> targets = {{"lab_page", LabPageTarget}};
  return targets;
}

std::vector<std::string> WindowTargetSeeds(const std::string& target) {
  if (!StartWindows()) return {};
  if (target == "lab_page") return LabPageSeeds();
  return {};
}

}  // namespace fuzz
