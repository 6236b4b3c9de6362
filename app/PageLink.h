// One experiment page as the window-free shell sees it: what the
// application and the document ask of a page. The page classes implement
// it; until they exist nothing does, and tests stand in their own.
#pragma once
#include "platform/afx/WinTypes.h"

class CDataItem;
class CLabWnd;

class ILabPageLink {
 public:
  virtual ~ILabPageLink() = default;
  // The current record row moved; `sender` (may be null) already shows it.
  virtual void NotifyCurrentRow(int oldRow, int newRow, CLabWnd* sender) {}
  // A column was added to a data group: the page adds it to its windows.
  virtual void OnNewDataItem(CDataItem* item, INT_PTR hint) {}
  // A chart or a table window with its attribute (1 the default chart, 0
  // the default table).
  virtual void AddChart(int attribute) {}
  virtual void AddGrid(int attribute) {}
};
