/*
 * Stores and loads one template page as the document's page part, with no windows involved.
 * Storing collects the page's objects by window kind and pairs them with a freshly computed
 * splitter tree. Loading has each object created and read by kind, then moves it into the page's
 * typed lists. The three window classes share one pattern: a runtime class with a factory, and a
 * Serialize that runs two records in a fixed order.
 */
#include "tools/templates/TemplatePage.h"

#include "platform/afx/Archive.h"

namespace {

// The factory each runtime class below points to; the caller owns the new object.
template <class T>
CObject* Create() {
  return new T;
}

}  // namespace

const CRuntimeClass CTemplateMeter::kClass = {"CLabMeter", 1, &Create<CTemplateMeter>, &CObject::classCObject};
const CRuntimeClass CTemplateGrid::kClass = {"CLabGrid", 1, &Create<CTemplateGrid>, &CObject::classCObject};
const CRuntimeClass CTemplateChart::kClass = {"CLabChart", 1, &Create<CTemplateChart>, &CObject::classCObject};

// The same two calls serve storing and loading, so their order is the stored layout: swapping them
// would misread existing documents.
void CTemplateMeter::Serialize(CArchive& ar) {
  base.Serialize(ar);
  record.Serialize(ar);
}

void CTemplateGrid::Serialize(CArchive& ar) {
  base.Serialize(ar);
  record.Serialize(ar);
}

void CTemplateChart::Serialize(CArchive& ar) {
  base.Serialize(ar);
  record.Serialize(ar);
}

void RegisterTemplateWindowClasses() {
  RegisterRuntimeClass(&CTemplateMeter::kClass);
  RegisterRuntimeClass(&CTemplateGrid::kClass);
  RegisterRuntimeClass(&CTemplateChart::kClass);
}

TPageCounts CTemplatePage::Counts() const {
  return {static_cast<int>(meters.size()), static_cast<int>(grids.size()), static_cast<int>(charts.size())};
}

// One pass in index order is enough because parents precede children: a parent's current sizes are
// already set when its nested splitter asks for them.
std::vector<TSplitterRecord> LaidOutSplitters(const TPageCounts& counts, int width, int height) {
  TPageLayout layout = BuildPageLayout(counts, width, height);
  for (std::size_t i = 0; i < layout.splitters.size(); ++i) {
    TSplitterRecord& s = layout.splitters[i];
    TExtent extent{width, height};
    // A negative parent index marks a splitter that gets the whole area.
    if (s.nParentIndex >= 0) {
      // A nested splitter fills its parent's pane.
      const TSplitterRecord& parent = layout.splitters[static_cast<std::size_t>(s.nParentIndex)];
      extent.cx = parent.colInfo[static_cast<std::size_t>(s.nParentCol)].nCurSize;
      extent.cy = parent.rowInfo[static_cast<std::size_t>(s.nParentRow)].nCurSize;
    }
    LayoutRowCol(s.rowInfo, extent.cy);
    LayoutRowCol(s.colInfo, extent.cx);
  }
  return layout.splitters;
}

// When storing, the splitters come from the counts and the fixed template size; the splitters and
// notes members are not consulted.
void CTemplatePage::SerializePage(CArchive& ar) {
  if (ar.IsStoring()) {
    std::array<std::vector<const CObject*>, kPageWindowKinds> lists;
    // The lists only borrow the pointers; the page keeps ownership.
    for (const auto& m : meters) lists[PAGE_KIND_METER].push_back(m.get());
    for (const auto& g : grids) lists[PAGE_KIND_GRID].push_back(g.get());
    for (const auto& c : charts) lists[PAGE_KIND_CHART].push_back(c.get());
    WritePagePart(ar, base, lists, LaidOutSplitters(Counts(), kTemplatePageWidth, kTemplatePageHeight));
    return;
  }
  TPagePartRead read;
  ReadPagePart(
      ar,
      [](CArchive& in, int kind) -> std::unique_ptr<CObject> {
        // Any kind other than meter or grid is read as a chart.
        switch (kind) {
          case PAGE_KIND_METER: return std::unique_ptr<CObject>(ReadObjectAs<CTemplateMeter>(in));
          case PAGE_KIND_GRID: return std::unique_ptr<CObject>(ReadObjectAs<CTemplateGrid>(in));
          default: return std::unique_ptr<CObject>(ReadObjectAs<CTemplateChart>(in));
        }
      },
      read);
  // The page changes only after the whole part was read into a local, so an exception while
  // reading leaves it as it was.
  base = read.base;
  meters.clear();
  grids.clear();
  charts.clear();
  // The cast relies on the callback above having created this type for this kind; release hands
  // the object over to the page.
  for (auto& w : read.windows[PAGE_KIND_METER])
    meters.emplace_back(static_cast<CTemplateMeter*>(w.release()));
  for (auto& w : read.windows[PAGE_KIND_GRID]) grids.emplace_back(static_cast<CTemplateGrid*>(w.release()));
  for (auto& w : read.windows[PAGE_KIND_CHART])
    charts.emplace_back(static_cast<CTemplateChart*>(w.release()));
  splitters = std::move(read.splitters);
  notes = std::move(read.notes);
}
