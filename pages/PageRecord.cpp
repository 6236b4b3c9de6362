#include "pages/PageRecord.h"

#include "base/DocVersions.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/afx/Object.h"
#include "platform/afx/TextFileReader.h"

namespace {

// The longest page name a file may carry, in stored bytes. The page's name
// dialog and the new-page dialog take a name of any length, and the
// program names pages from its texts (string-file lines): a megabyte is
// far beyond any name a user gives a page, and a longer length is damage,
// refused before anything is made for it.
constexpr std::size_t kMaxPageNameBytes = std::size_t{1} << 20;
static_assert(kMaxPageNameBytes >= kStringFileLimits.nMaxLine + 64);

}  // namespace

void TPageBase::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << nReserved << nLocked << strName;
  } else {
    ar >> nReserved >> nLocked;
    ar.ReadString(strName, kMaxPageNameBytes, "page name");
  }
}

void ReadPagePart(CArchive& ar, const TReadWindowFn& readWindow, TPagePartRead& out) {
  out.base.Serialize(ar);
  bool dropTree = false;
  for (int kind = 0; kind < kPageWindowKinds; ++kind) {
    const int count = ReadWindowCount(ar);
    auto& list = out.windows[static_cast<std::size_t>(kind)];
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<CObject> window = readWindow(ar, kind);
      // The null tag is no window: the page would keep an empty entry that
      // its layout and its windows' owner are set through.
      if (window == nullptr) AfxThrowArchiveException(CArchiveException::badValue, "null window");
      // A pane map has room for 6 of a kind: the rest are read to stay in
      // step with the file, then deleted.
      if (i < kMaxWindowsOfKind) list.push_back(std::move(window));
    }
    if (count > kMaxWindowsOfKind) {
      out.notes.push_back(FormatString("page \"%s\": %d windows of kind %d, the last %d dropped",
                                       out.base.strName.c_str(), count, kind,
                                       count - kMaxWindowsOfKind));
      dropTree = true;
    }
  }
  std::int32_t splitters;
  ar >> splitters;
  if (splitters < 0) AfxThrowArchiveException(CArchiveException::badValue, "negative splitter count");
  if (static_cast<std::size_t>(splitters) > ar.Remaining() / kMinSplitterRecordBytes)
    AfxThrowArchiveException(CArchiveException::endOfFile, "more splitters than bytes");
  out.splitters.resize(static_cast<std::size_t>(splitters));
  for (TSplitterRecord& s : out.splitters) s.Serialize(ar);
  // A version-5 page part ends with a legacy word; its stored panes are ignored.
  if (ar.GetFileVersion() == kDocVersion5000) {
    std::int32_t legacy;
    ar >> legacy;
    out.splitters.clear();
  }
  if (dropTree) {
    out.splitters.clear();
    return;
  }
  TPageCounts counts{};
  for (int k = 0; k < kPageWindowKinds; ++k)
    counts[static_cast<std::size_t>(k)] = static_cast<int>(out.windows[static_cast<std::size_t>(k)].size());
  std::string reason;
  if (CheckStoredLayout(out.splitters, counts, &reason) == ELayoutCheck::kRebuild) {
    out.notes.push_back(FormatString("page \"%s\": stored layout dropped (%s)",
                                     out.base.strName.c_str(), reason.c_str()));
    out.splitters.clear();
  }
}

void WritePagePart(CArchive& ar, TPageBase base,
                   const std::array<std::vector<const CObject*>, kPageWindowKinds>& windows,
                   const std::vector<TSplitterRecord>& splitters) {
  base.Serialize(ar);
  for (const auto& list : windows) {
    ar << static_cast<std::int32_t>(list.size());
    for (const CObject* w : list) ar.WriteObject(w);
  }
  ar << static_cast<std::int32_t>(splitters.size());
  for (TSplitterRecord s : splitters) s.Serialize(ar);
  if (ar.GetFileVersion() == kDocVersion5000) ar << std::int32_t{0};
}
