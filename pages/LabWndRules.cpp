#include "pages/LabWndRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

#include "acquisition/CollectManager.h"
#include "base/DocVersions.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DocumentSide.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/win/ProgramDir.h"

namespace {

ILabReportSource* g_pReportSource = nullptr;

// The GUID bytes of one column identity as the archive holds them.
constexpr std::size_t kIdBytes = 16;

// The longest texts of a chart record, in stored bytes. No window of this
// program sets the Y title: it is kept as read, an axis title of one line
// in the files that have one. The X marker is "ItemX" or "NoneX" as the
// program writes it; any other short text reads as no X column. Longer
// lengths are damage, refused before anything is made for them.
constexpr std::size_t kMaxChartYTitleBytes = 65536;
constexpr std::size_t kMaxChartMarkerBytes = 64;

struct TMenuSource {
  UINT id;
  const char* zh;
  const char* en;
};

// A separator is {0, nullptr, nullptr}; a sub-menu is {0, text, text}
// followed by its commands and closed by {1, nullptr, nullptr}.
const TMenuSource kChartMenu[] = {
    {ID_LAB_PROPERTIES, "属性(&P)...", "&Properties..."},
    {0, nullptr, nullptr},
    {ID_CHART_AUTOSCROLL, "自动滚屏(C)", "Auto s&croll"},
    {ID_CHART_AUTOGROW, "自动缩屏(X)", "Auto e&xtend"},
    {0, nullptr, nullptr},
    {ID_LAB_ZOOMOUT, "缩小(&O)", "Zoom &out"},
    {ID_LAB_ZOOMIN, "放大(&I)", "Zoom &in"},
    {ID_LAB_ZOOMALL, "全景(&A)", "Show &all"},
    {0, nullptr, nullptr},
    {ID_CHART_COORDHINT, "显示坐标提示", "Show coordinate hint"},
    {0, nullptr, nullptr},
    {ID_CHART_POINTS, "显示点", "Show points"},
    {ID_CHART_LINES, "显示连线", "Show lines"},
    {ID_CHART_LINESPOINTS, "显示点连线", "Show points and lines"},
    {0, nullptr, nullptr},
    {ID_LAB_SAVEPICTURE, "存储图...", "Save picture..."},
    {ID_CHART_REPORT, "导出到实验报告", "Export to report"},
    {0, nullptr, nullptr},
    {ID_LAB_PREVIEWCHART, "打印预览图...", "Print preview chart..."},
    {ID_LAB_PRINTCHART, "打印图...", "Print chart..."},
    {0, nullptr, nullptr},
    {ID_LAB_DELETE, "删除", "Delete"},
};

const TMenuSource kGridMenu[] = {
    {ID_LAB_PROPERTIES, "选项(&P)...", "&Options..."},
    {0, nullptr, nullptr},
    {ID_GRID_MOVELEFT, "前移数据列", "Move column left"},
    {ID_GRID_MOVERIGHT, "后移数据列", "Move column right"},
    {0, nullptr, nullptr},
    {ID_GRID_ADDCOLUMN, "增加数据列", "Add column"},
    {0, nullptr, nullptr},
    {ID_LAB_COPY, "复制(C)\tCtrl+C", "&Copy\tCtrl+C"},
    {ID_LAB_PASTE, "粘贴(&V)\tCtrl+V", "Paste(&V)\tCtrl+V"},
    {0, nullptr, nullptr},
    {ID_GRID_GENERATE, "生成数据", "Generate data"},
    {ID_GRID_CLEARCELLS, "清除格子数据(&L)", "C&lear cells"},
    {ID_GRID_DELETECELLS, "删除格子(&D)", "&Delete cells"},
    {ID_GRID_INSERTROW, "插入行(&I)", "&Insert row"},
    {0, "运算(&A)", "&Arithmetic"},
    {ID_GRID_SUM, "求和(&S)", "&Sum"},
    {ID_GRID_AVERAGE, "平均值(&A)", "&Average"},
    {ID_GRID_MAX, "最大值(&M)", "&Maximum"},
    {ID_GRID_MIN, "最小值(&I)", "M&inimum"},
    {1, nullptr, nullptr},
    {0, nullptr, nullptr},
    {ID_LAB_EXPORTEXCEL, "导出到Excel...", "Export to Excel..."},
    {ID_LAB_PREVIEWGRID, "打印预览表格...", "Print preview table..."},
    {ID_LAB_PRINTGRID, "打印表格...", "Print table..."},
    {0, nullptr, nullptr},
    {ID_LAB_DELETE, "删除表格", "Delete table"},
};

const TMenuSource kMeterMenu[] = {
    {ID_LAB_PROPERTIES, "属性(&P)...", "&Properties..."},
    {ID_LAB_DELETE, "删除", "Delete"},
};

template <std::size_t N>
std::vector<TLabMenuItem> Build(const TMenuSource (&src)[N], int language) {
  std::vector<TLabMenuItem> out;
  std::vector<TLabMenuItem>* target = &out;
  for (const TMenuSource& s : src) {
    if (s.id == 1 && s.zh == nullptr) {
      target = &out;
      continue;
    }
    TLabMenuItem item;
    item.id = s.id;
    if (s.zh != nullptr) item.text = language == LANGUAGE_ENGLISH ? s.en : s.zh;
    const bool popup = s.id == 0 && s.zh != nullptr;
    target->push_back(item);
    if (popup) target = &out.back().children;
  }
  return out;
}

void ReadIdBytes(CArchive& ar, std::vector<BYTE>& bytes) {
  bytes.resize(kIdBytes);
  ar.Read(bytes.data(), kIdBytes);
}

}  // namespace

void SetLabReportSource(ILabReportSource* source) { g_pReportSource = source; }

ILabReport* GetLabReport() { return g_pReportSource != nullptr ? g_pReportSource->GetReport() : nullptr; }

BOOL IsFastSamplingMode(int nMode, int nGateSubMode) {
  return nMode == SAMPLING_FIXED_RATE || nMode == SAMPLING_TRIGGER ||
         (nMode == SAMPLING_PHOTOGATE && nGateSubMode == GDM_SUB_EDGE);
}

BOOL IsFastSamplingModeNow() {
  const TCollectParam& param = theCollectManager.GetCollectParam();
  return IsFastSamplingMode(param.nMode, param.nGDMSubMode);
}

BOOL IsFastAcquisition(BOOL bIdle, int nMode, int nGateSubMode) {
  return !bIdle && IsFastSamplingMode(nMode, nGateSubMode);
}

BOOL IsFastAcquisitionNow() { return GetAppRunState() != RUN_IDLE && IsFastSamplingModeNow(); }

UINT LabFrameCommand(UINT nCommand) {
  switch (nCommand) {
    case ID_LAB_PREVIEWCHART: return ID_FRAME_PREVIEWCHART;
    case ID_LAB_PRINTCHART: return ID_FRAME_PRINTCHART;
    case ID_LAB_PREVIEWGRID: return ID_FRAME_PREVIEWGRID;
    case ID_LAB_PRINTGRID: return ID_FRAME_PRINTGRID;
    default: return 0;
  }
}

std::vector<TLabMenuItem> LoadLabMenu(int menuId, int language) {
  switch (menuId) {
    case IDR_MENU_CHART: return Build(kChartMenu, language);
    case IDR_MENU_GRID: return Build(kGridMenu, language);
    case IDR_MENU_METER: return Build(kMeterMenu, language);
    default: return {};
  }
}

TLabMenuItem* FindLabMenuItem(std::vector<TLabMenuItem>& items, UINT id) {
  for (TLabMenuItem& item : items) {
    if (item.id == id && id != 0) return &item;
    if (TLabMenuItem* inner = FindLabMenuItem(item.children, id)) return inner;
  }
  return nullptr;
}

void ApplyLabMenuState(int menuId, std::vector<TLabMenuItem>& items, BOOL bFast,
                       const TChartMenuState* chart) {
  auto grey = [&](UINT id) {
    if (TLabMenuItem* item = FindLabMenuItem(items, id)) item->bEnabled = FALSE;
  };
  auto check = [&](UINT id, BOOL on) {
    if (TLabMenuItem* item = FindLabMenuItem(items, id)) item->bChecked = on;
  };
  if (bFast) {
    grey(ID_LAB_DELETE);
    if (menuId == IDR_MENU_GRID) {
      for (UINT id : {ID_LAB_COPY, ID_LAB_PASTE, ID_LAB_EXPORTEXCEL, ID_GRID_CLEARCELLS,
                      ID_GRID_DELETECELLS, ID_GRID_INSERTROW})
        grey(id);
    }
  }
  if (menuId == IDR_MENU_CHART && chart != nullptr) {
    check(ID_CHART_LINESPOINTS, chart->bLines && chart->bPoints);
    check(ID_CHART_POINTS, !chart->bLines && chart->bPoints);
    check(ID_CHART_LINES, chart->bLines && !chart->bPoints);
    check(ID_CHART_COORDHINT, chart->bCoordHint);
    check(ID_CHART_AUTOSCROLL, chart->nAutoMode == 1);
    check(ID_CHART_AUTOGROW, chart->nAutoMode == 2);
  }
}

void TLabWndRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(nAttr) << static_cast<std::int32_t>(extra.size());
    if (!extra.empty()) ar.Write(extra.data(), extra.size());
    return;
  }
  std::int32_t attr = 0, n = 0;
  ar >> attr >> n;
  // A damaged length must not allocate or read past the record.
  if (n < 0 || static_cast<std::size_t>(n) > ar.Remaining())
    AfxThrowArchiveException(CArchiveException::badValue, "window extra data length " + std::to_string(n));
  nAttr = attr;
  if (n > 0) {
    std::vector<BYTE> bytes(static_cast<std::size_t>(n));
    ar.Read(bytes.data(), bytes.size());
    extra = std::move(bytes);
  }
}

void TChartRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << strYTitle << static_cast<std::int32_t>(bLines) << static_cast<std::int32_t>(bPoints);
    ar << dXMin << dXMax << dYMin << dYMax << static_cast<std::int32_t>(nAutoMode);
    ar << std::string(bHasX ? "ItemX" : "NoneX");
    if (bHasX) ar.Write(xId.data(), kIdBytes);
    ar << static_cast<std::int32_t>(yIds.size());
    for (const std::vector<BYTE>& id : yIds) ar.Write(id.data(), kIdBytes);
    return;
  }
  std::int32_t lines = 0, points = 0, mode = 0, count = 0;
  std::string marker;
  ar.ReadString(strYTitle, kMaxChartYTitleBytes, "chart Y title");
  ar >> lines >> points >> dXMin >> dXMax >> dYMin >> dYMax >> mode;
  bLines = lines;
  bPoints = points;
  if (ar.IsFileVersionAtLeast(kDocVersion4102)) nAutoMode = mode;
  ar.ReadString(marker, kMaxChartMarkerBytes, "chart X marker");
  bHasX = marker == "ItemX";
  xId.clear();
  if (bHasX) ReadIdBytes(ar, xId);
  ar >> count;
  if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / kIdBytes)
    AfxThrowArchiveException(CArchiveException::badValue, "chart Y column count " + std::to_string(count));
  yIds.assign(static_cast<std::size_t>(count), {});
  for (std::vector<BYTE>& id : yIds) ReadIdBytes(ar, id);
}

std::vector<BYTE> ColumnIdBytes(const CDataItem* item) {
  const std::array<BYTE, 16> bytes = item->GetID()->m_guid.ToBytes();  // the files' order
  return {bytes.begin(), bytes.end()};
}

CDataItem* FindColumnByIdBytes(const std::vector<BYTE>& bytes) {
  // A short identity is padded with zeros, never read past its end.
  BYTE padded[16] = {};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), sizeof padded), padded);
  CDataID id;
  id.m_guid = GUID::FromBytes(padded);
  return theDataManager.FindItemById(&id);
}

double ColumnValueAt(CDataItem* item, int row) {
  return row >= 0 && row < item->GetCount() ? item->GetValue(row) : MISSING_VALUE;
}

std::string DisplaySettingsPath(UINT id) {
  std::string rel = LoadStr(id);
  for (char& c : rel)
    if (c == '\\') c = '/';
  return GetProgramDir() + rel;
}

void LogDisplaySettingsFailure(const std::string& error) {
  static std::mutex lock;
  static std::set<std::string> logged;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!logged.insert(error).second) return;
  }
  theSyslog.WriteLog(1, TRUE, "display settings not used, the defaults serve: %s\n", error.c_str());
}

std::string ChartYTitle(const std::string& stored, const std::vector<std::string>& captions) {
  if (!stored.empty()) return stored;
  std::string out;
  for (const std::string& c : captions) out += c;
  return out;
}

void ChartXRange(BOOL bTime, double min, double max, double& outMin, double& outMax) {
  outMin = min;
  outMax = (bTime && max - min > 10.0) ? min + 10.0 : max;
}

TChartRange ChartUnionYRange(const std::vector<TChartRange>& ranges) {
  if (ranges.empty()) return {0.0, 100.0};
  TChartRange out = ranges.front();
  for (const TChartRange& r : ranges) {
    out.min = std::min(out.min, r.min);
    out.max = std::max(out.max, r.max);
  }
  return out;
}

std::string ChartPictureFileName(const std::string& title) {
  std::string name = title;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.empty()) name = LoadStr(IDS_UNTITLED_EXPERIMENT);
  return name + LoadStr(IDS_PICTURE_SUFFIX) + ".bmp";
}

std::string PicturePathWithExtension(const std::string& path) {
  return std::filesystem::path(path).has_extension() ? path : path + ".bmp";
}

TAutoModeResult ChartAutoMode(int nMode, BOOL bTimeX, double xmin, double xmax, double first,
                              double last) {
  TAutoModeResult r;
  const bool off = last < xmin || first > xmax;
  // A row without its X value (the new recording's first rows, before the
  // column has them) is no place to move to: centred on 1e308 the axis
  // lost its width (1e308 - h and 1e308 + h are the same number), and from
  // then on every scroll kept a width of 0.
  const bool missing = IsMissingValue(first) || IsMissingValue(last);
  if (missing && nMode != 0) return r;
  switch (nMode) {
    case 0:
      r.bDraw = !off;
      break;
    case 1:
      if (off) {
        const double h = (xmax - xmin) * 0.5;
        r.bMoveAxis = TRUE;
        r.newMin = first - h;
        r.newMax = first + h;
      }
      break;
    case 2:
      if (bTimeX) {
        double lo = xmin, hi = xmax;
        if (last > hi) {
          hi = std::max(hi + 0.5, last);
          r.bMoveAxis = TRUE;
        }
        if (last < lo) {
          lo = last;
          hi = last + 2.0;
          r.bMoveAxis = TRUE;
        }
        r.newMin = lo;
        r.newMax = hi;
      }
      break;
    default:
      break;
  }
  return r;
}

TChartRange RecordingTimeAxis(double xmin, double xmax, double columnMax) {
  double width = xmax - xmin;
  if (IsMissingValue(xmin) || IsMissingValue(xmax) || !std::isfinite(width) || !(width > 0.0)) {
    double lo = 0, hi = 0;
    ChartXRange(TRUE, 0.0, columnMax, lo, hi);
    width = hi - lo;
  }
  // A time column without a span of its own: the ten seconds a time
  // window is cut to.
  if (!std::isfinite(width) || !(width > 0.0)) width = 10.0;
  // In whole nanoseconds: a view dragged along kept its width only up to
  // the last bit (1.4856405898675731 .. 4.4856405898675726 is 3 s less
  // 4e-16), and the last row of a 3-s run, at 3 s, fell beyond an axis
  // that much narrower and scrolled the run's first half away.
  const double whole = std::round(width * 1e9) / 1e9;
  if (whole > 0.0) width = whole;
  return {0.0, width};
}
