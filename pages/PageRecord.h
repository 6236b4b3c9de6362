// The page part of an experiment document without a window: the page base
// (reserved word, locked flag, name), the three window lists as objects
// with their class names, the splitter records and, in documents of file
// version 5, one legacy word. The window objects are read through a
// function the page gives (each must be of its own list's class); every
// count is checked before anything is made, and a stored tree that the
// layout rule could not have made is dropped for one rebuilt from the
// counts.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/PageLayout.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CObject;

struct TPageBase {
  std::int32_t nReserved = 1;
  std::int32_t nLocked = 0;
  std::string strName;
  // Reserved word, locked flag, name, in that order.
  void Serialize(CArchive& ar);
};

// Reads one window object of a kind; it throws the archive error for an
// object of another class.
using TReadWindowFn = std::function<std::unique_ptr<CObject>(CArchive& ar, int kind)>;

struct TPagePartRead {
  TPageBase base;
  std::array<std::vector<std::unique_ptr<CObject>>, kPageWindowKinds> windows;
  std::vector<TSplitterRecord> splitters;  // empty: lay out from the counts
  std::vector<std::string> notes;          // what was dropped, for the log
};

// Reads a whole page part under the archive's file version. On an error it
// throws (CArchiveException, or CInvalidArgException for a pane or parent
// that names nothing) and `out` is to be discarded; a null window object
// is such an error, as one of another list's class. More than 6 windows of
// a kind: the first six are kept, the others read and deleted, and the
// stored tree dropped.
void ReadPagePart(CArchive& ar, const TReadWindowFn& readWindow, TPagePartRead& out);

// Writes a page part: base, the three lists, the splitter records (and the
// legacy word when the archive's version is 5).
void WritePagePart(CArchive& ar, TPageBase base,
                   const std::array<std::vector<const CObject*>, kPageWindowKinds>& windows,
                   const std::vector<TSplitterRecord>& splitters);

// The smallest splitter record (rows and columns 0) in bytes.
constexpr std::size_t kMinSplitterRecordBytes = 172;
