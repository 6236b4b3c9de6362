// The experiment page as the rest of the program sees it. CLabPage
// (pages/gui/LabPage.h) implements both faces; tests and the screens
// program stand in their own (tests/support/PageStandIns.h).
//
// - ILabPage: what the page's display windows ask of their owner page.
// - ILabPageLink: what the application and the document ask of a page,
//   reached through IMainFrameLink::GetActivePage.
// - ILabPageHost: what the page asks of the window it fills (the page view,
//   and until the view exists the frame that stands in for it).
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataItem;
class CLabChart;
class CLabGrid;
class CLabWnd;

class ILabPage {
 public:
  virtual ~ILabPage() = default;
  // Clears the selected flag of every other window of the page.
  virtual void SelectWindow(CLabWnd* pWnd) = 0;
  // Destroys and deletes the window (the toolkit's deferred way when the
  // call comes from one of the window's own handlers).
  virtual void RemoveWindow(CLabWnd* pWnd) = 0;
  virtual void RecalcLayout() = 0;
  // Sends a command synchronously to the frame that owns the page (the
  // print and preview commands 32790, 32791, 32793, 32794).
  virtual void SendFrameCommand(UINT nCommand) = 0;
  // The title of the page's document (the picture's proposed file name).
  virtual std::string GetDocumentTitle() = 0;
  // Highlights a row in the page's tables (the chart's examine mode); −1
  // clears the highlight.
  virtual void HighlightGridRow(int row) = 0;
};

class ILabPageLink {
 public:
  virtual ~ILabPageLink() = default;
  // The current record row moved; `sender` (may be null) already shows it.
  virtual void NotifyCurrentRow(int oldRow, int newRow, CLabWnd* sender) = 0;
  // A column was added to a data group: the page adds it to its windows.
  virtual void OnNewDataItem(CDataItem* item, INT_PTR hint) = 0;
  // A chart or a table window with its creation attribute (1 added by the
  // program, 0 by the user). Null when the page already holds six of the
  // kind: the caller goes on without it.
  virtual CLabChart* AddChart(int attribute) = 0;
  virtual CLabGrid* AddGrid(int attribute) = 0;
};

class ILabPageHost {
 public:
  virtual ~ILabPageHost() = default;
  // After every rebuild or restore of the layout: a sunken client edge
  // when the page has no splitters, none when it has.
  virtual void UpdatePageBorder(BOOL bClientEdge) = 0;
};
