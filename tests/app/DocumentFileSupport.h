// Stand-in page views for the document codec's tests: each page writes a
// marker and its name, and reads them back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentFile.h"
#include "platform/afx/Archive.h"

namespace doctest {

class CStandInPage : public IPageSerializer {
 public:
  explicit CStandInPage(std::string name = "页") : m_strName(std::move(name)) {}
  void SerializePage(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_nMarker << m_strName;
    } else {
      ar >> m_nMarker >> m_strName;
    }
  }
  std::int32_t m_nMarker = 0x50;
  std::string m_strName;
};

class CStandInPages : public IDocumentPages {
 public:
  // The page part's smallest size: the marker and an empty name.
  static constexpr std::size_t kMinBytes = 5;

  CStandInPages() { m_pages.push_back(std::make_unique<CStandInPage>()); }
  int GetPageCount() override { return static_cast<int>(m_pages.size()); }
  IPageSerializer* GetPage(int index) override { return m_pages.at(index).get(); }
  int GetCurPageIndex() override { return m_nCurrent; }
  IPageSerializer* CreatePage() override {
    ++m_nCreated;
    m_pages.push_back(std::make_unique<CStandInPage>());
    return m_pages.back().get();
  }
  void ActivatePage(int index) override { m_nCurrent = index; }
  void ResetPages() override {
    ++m_nResets;
    m_pages.resize(1);
    *m_pages[0] = CStandInPage();
    m_nCurrent = 0;
  }
  std::size_t GetMinPageBytes() override { return kMinBytes; }

  CStandInPage& Page(int index) { return *m_pages.at(index); }
  CStandInPage& AddPage(const std::string& name) {
    m_pages.push_back(std::make_unique<CStandInPage>(name));
    return *m_pages.back();
  }

  std::vector<std::unique_ptr<CStandInPage>> m_pages;
  int m_nCurrent = 0;
  int m_nCreated = 0;
  int m_nResets = 0;
};

}  // namespace doctest
