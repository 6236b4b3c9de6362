// The sheet as a wxPrintout: its pages, the options' page range, each page's
// printable part inside the margins. Run prints through a given printer
// context (the one from the printer dialog) or, without one, to the printer
// of the dialog's print data (the default printer without it).
#pragma once
#include <wx/print.h>

#include <string>

class CSheetGrid;
class wxDC;

class CSheetPrintout : public wxPrintout {
 public:
  CSheetPrintout(const CSheetGrid* sheet, const std::string& jobName);
  bool Run(wxDC* printerDC, const wxPrintData* printData = nullptr);

  void OnPreparePrinting() override;
  bool HasPage(int page) override;
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool OnPrintPage(int page) override;

 private:
  const CSheetGrid* m_sheet;
  int m_pages = 0;
};
