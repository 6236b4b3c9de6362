// The main frame with an opened two-page experiment: a recording of a
// spring's extension saved to a file and opened again, its first page (a
// chart and a table) current.
#include <wx/filename.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ScreenCase.h"
#include "app/ZubApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "app/gui/DocumentClasses.h"

namespace {

const CScreenCaseRegistrar g_document("document", wxSize(900, 620), [](wxFrame* frame) -> wxWindow* {
  RegisterWindowClasses();
  auto* main = new CMainFrame;
  if (!main->Create(frame)) return nullptr;
  main->SetClientSize(900, 620);
  CZubDoc& doc = *main->GetDocument();
  theApp.OnFileNew();

  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* x = live->GetItem(0);
  CDataItem* y = live->GetItem(1);
  const bool english = theApp.IsEnglish();
  x->SetSymbol("m", TRUE);
  x->SetUnit("g");
  y->SetSymbol(english ? "x" : "伸长", TRUE);
  y->SetUnit("mm");
  // Masses of 0 to 90 g and the extensions read to 5 mm.
  for (int r = 0; r < 10; ++r) {
    x->SetValue(r, 10.0 * r);
    y->SetValue(r, std::round(2.0 * (0.8 * r + 0.3 * std::sin(r * 1.7))) / 2.0 * 10.0);
  }
  CZubView* second = doc.CreatePageView();
  second->GetPage().SetPageName(english ? "Results" : "结果");
  second->GetPage().AddGrid(0);

  const std::string path =
      (wxFileName::GetTempDir() + "/" + (english ? "Spring" : "弹簧") + ".kavo").utf8_str().data();
  doc.SetModifiedFlag(TRUE);
  if (!doc.OnSaveDocument(path)) return nullptr;
  theApp.OnFileNew();
  // Opened as the open command does, without a place in the user's
  // recent files.
  const BOOL opened = doc.OnOpenDocument(path);
  std::remove(path.c_str());
  if (!opened) return nullptr;
  doc.SetPathName(path, FALSE);
  return main;
});

}  // namespace
