// The readers of outside files as fuzz targets: one function per reader,
// each taking any bytes. A target returns normally for every input the
// reader refuses in its documented way (CArchiveException, FALSE); any other
// exception, a sanitizer report or a broken invariant aborts.
//
// The same functions are linked into libFuzzer programs (the fuzz build)
// and into the ordinary replay test, which runs them over the seeds and
// every saved reproducer under tests/fuzz/regressions/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "app/DocumentFile.h"
#include "platform/afx/Archive.h"

namespace fuzz {

// The page views of the whole-document target: each page part is a marker
// and a name.
class CFuzzPage : public IPageSerializer {
 public:
  void SerializePage(CArchive& ar) override {
    if (ar.IsStoring()) ar << m_nMarker << m_strName;
    else ar >> m_nMarker >> m_strName;
  }
  std::int32_t m_nMarker = 0;
  std::string m_strName;
};

class CFuzzPages : public IDocumentPages {
 public:
  CFuzzPages() { ResetPages(); }
  int GetPageCount() override { return static_cast<int>(m_pages.size()); }
  IPageSerializer* GetPage(int index) override { return m_pages.at(index).get(); }
  int GetCurPageIndex() override { return m_nCurrent; }
  IPageSerializer* CreatePage() override {
    m_pages.push_back(std::make_unique<CFuzzPage>());
    return m_pages.back().get();
  }
  void ActivatePage(int index) override { m_nCurrent = index; }
  void ResetPages() override {
    m_pages.clear();
    m_pages.push_back(std::make_unique<CFuzzPage>());
    m_nCurrent = 0;
  }
  std::size_t GetMinPageBytes() override { return 5; }

  std::vector<std::unique_ptr<CFuzzPage>> m_pages;
  int m_nCurrent = 0;
};

using TargetFn = void (*)(const std::uint8_t* data, std::size_t size);

struct TTarget {
  const char* name;  // also the folder of its seeds and reproducers
  TargetFn run;
};

// The application state the readers expect (classes registered, a
// document to mark, the Chinese interface, the current file version).
// Called once before the first input; calling it again is harmless.
void SetUp();

// A live group with a time column ("t") and a sensor column ("U") of three
// rows, their identities the bytes 1 to 16 and 17 to 32: what the seeds of
// the acquisition part and the window records point to.
void MakeSmallDocument();

// Every target, in a fixed order: the document's parts and texts, then the
// readers of files (FileTargets, FuzzFileTargets.cpp).
const std::vector<TTarget>& Targets();
const std::vector<TTarget>& FileTargets();

// The seeds of a target: small valid inputs written by the project's own
// writers (documents, columns) or typed here (texts).
std::vector<std::string> Seeds(const std::string& target);
// The page targets' seeds, written with the stand-in windows of the page
// target (FuzzTargets.cpp).
std::vector<std::string> PagePartSeeds();
std::vector<std::string> SplitterRecordSeeds();
std::vector<std::string> FileTargetSeeds(const std::string& target);

// The window targets (FuzzWindowTargets.cpp, in the programs linked with
// the window code): StartWindows starts the toolkit and the window side as
// the program does (FALSE without a display); their seeds are written by
// real windows, so they need it started (none without a display).
bool StartWindows();
const std::vector<TTarget>& WindowTargets();
std::vector<std::string> WindowTargetSeeds(const std::string& target);

// For the targets' files: a broken invariant aborts with the target's name
// and what broke; the input as text.
[[noreturn]] void Broken(const char* target, const char* what);
std::string Text(const std::uint8_t* data, std::size_t size);
// A private folder of the process for readers that take a path (made with
// mkdtemp on first use, in /dev/shm where there is one, else below $TMPDIR
// or /tmp; removed at exit), and the input written as a file `name` in it.
const std::string& ScratchFolder();
std::string WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
