/*
 * Turns one catalogue entry into a filled data model, a set of pages and a document's texts. The
 * work goes through shared global objects, so one template exists at a time and calls must follow
 * an order: StartTemplateModel once, UseTemplateSensorTable and UseTemplateStrings for each
 * language, BuildTemplate for each entry, StopTemplateModel last. Within a build, sensors come
 * first because they supply the columns, then the sampling mode, then pages that store column ids.
 * A failure returns false with its reason and leaves the model partly filled; the next build
 * starts by emptying it.
 */
#include "tools/templates/TemplateBuilder.h"

#include <algorithm>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "app/FrameLink.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "platform/afx/TextCodec.h"

namespace {

// Resolves a catalogue reference against the model as it stands: the live group's time column, or
// the column of the sensor at that position in the controller. It gives null when there is no such
// sensor or the sensor has no column, so callers check before using it.
CDataItem* Column(TColumnRef ref) {
  if (ref.nSensor == TColumnRef::kTime) return theDataManager.GetLiveGroup()->GetTimeItem();
  CSensor* sensor = theCollectManager.GetSensorAt(ref.nSensor);
  return sensor != nullptr ? sensor->GetDataItem() : nullptr;
}

// Returns false so that callers can report and leave in one statement; a null `error` just drops
// the text.
bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what;
  return false;
}

// Needs the entry's sensors already in the controller. After applying a mode it reads the mode
// back, so a setting that was accepted but did not take effect still fails the build.
bool ApplyMode(const TExperimentTemplate& spec, std::string* error) {
  std::string message;
  switch (spec.mode) {
    case ETemplateMode::kFixedRate: {
      TTimerModeSetting timer;
      // The setting holds table rows, not the values themselves. A negative row means the value is
      // not listed, so a catalogue entry can use just the rates and spans the sampling tables
      // offer.
      timer.nRateRow = FindRateRow(spec.dRate);
      timer.nTimeRow = FindTimeRow(spec.dSpan);
      if (timer.nRateRow < 0 || timer.nTimeRow < 0)
        return Fail(error, "rate or span not in the sampling tables");
      timer.bTimeLimited = 1;
      timer.bSampleAtZero = 1;
      timer.bAverage = 1;
      // The same struct goes to the check and then to the apply, so any adjustment made by the
      // check is carried along.
      if (!theCollectManager.CheckTimerSetting(&timer, &message))
        return Fail(error, "fixed-rate settings refused: " + message);
      if (!theCollectManager.ApplyTimerMode(&timer, &message, TRUE, FALSE))
        return Fail(error, "fixed-rate settings not applied: " + message);
      if (theCollectManager.GetMode() != SAMPLING_FIXED_RATE) return Fail(error, "not in fixed-rate mode");
      return true;
    }
    case ETemplateMode::kPhotogate: {
      // Timing is set apart from the other photogate settings and before they are fetched; it is
      // read back because the call's outcome is not otherwise seen here.
      theCollectManager.SetGDMTimingMode(spec.nGDMTiming);
      if (theCollectManager.GetGDMTimingMode() != spec.nGDMTiming) return Fail(error, "photogate timing refused");
      TGDMModeSetting gdm;
      // Starts from the controller's current settings so that fields the catalogue does not cover
      // keep their values.
      theCollectManager.GetGDMSetting(&gdm);
      gdm.nSubMode = spec.nGDMSubMode;
      gdm.nSensor = spec.nGDMSensor;
      if (!theCollectManager.CheckGDMSetting(&gdm, &message))
        return Fail(error, "photogate settings refused: " + message);
      if (!theCollectManager.ApplyGDMMode(&gdm, &message))
        return Fail(error, "photogate settings not applied: " + message);
      if (theCollectManager.GetMode() != SAMPLING_PHOTOGATE) return Fail(error, "not in photogate mode");
      return true;
    }
    case ETemplateMode::kSpecial:
      // A special experiment's sensor puts the controller in its mode.
      if (theCollectManager.GetMode() != SAMPLING_SPECIAL) return Fail(error, "not in special-experiment mode");
      return true;
  }
  return Fail(error, "unknown mode");
}

// Adds meters, tables and charts in the order of the spec, storing column ids rather than
// pointers. It stops at the first missing column, and the page then keeps what was added before,
// so the caller must give up the whole template.
bool BuildPage(const TPageSpec& spec, bool english, double span, CTemplatePage& page,
               std::string* error) {
  page.base.strName = english ? spec.nameEn : spec.nameZh;
  for (TColumnRef ref : spec.meters) {
    CDataItem* item = Column(ref);
    if (item == nullptr) return Fail(error, "a meter's column is missing");
    auto meter = std::make_unique<CTemplateMeter>();
    meter->base.nAttr = 1;
    meter->record.strFace = "宋体";
    meter->record.bHasItem = TRUE;
    meter->record.id = ColumnIdBytes(item);
    page.meters.push_back(std::move(meter));
  }
  for (const std::vector<TColumnRef>& columns : spec.tables) {
    auto grid = std::make_unique<CTemplateGrid>();
    for (TColumnRef ref : columns) {
      CDataItem* item = Column(ref);
      if (item == nullptr) return Fail(error, "a table's column is missing");
      grid->record.ids.push_back(ColumnIdBytes(item));
    }
    page.grids.push_back(std::move(grid));
  }
  for (const TChartSpec& c : spec.charts) {
    auto chart = std::make_unique<CTemplateChart>();
    chart->base.nAttr = 1;
    CDataItem* x = Column(c.x);
    // Refusing an empty curve list also guarantees that the limits computed below come from a real
    // column.
    if (x == nullptr || c.ys.empty()) return Fail(error, "a chart without its columns");
    chart->record.bHasX = TRUE;
    chart->record.xId = ColumnIdBytes(x);
    chart->record.bLines = c.bLines ? 1 : 0;
    chart->record.bPoints = c.bPoints ? 1 : 0;
    double yMin = 0, yMax = 0;
    for (std::size_t i = 0; i < c.ys.size(); ++i) {
      CDataItem* y = Column(c.ys[i]);
      if (y == nullptr) return Fail(error, "a chart's curve column is missing");
      chart->record.yIds.push_back(ColumnIdBytes(y));
      // The first curve seeds both limits instead of the initial 0, which would stretch a range
      // such as 20 to 100 down to 0. Two curves ranging -10 to 10 and 0 to 30 give -10 to 30.
      yMin = i == 0 ? y->GetMin() : std::min(yMin, y->GetMin());
      yMax = i == 0 ? y->GetMax() : std::max(yMax, y->GetMax());
    }
    // Over time the axes start at the recording's span and the sensors'
    // ranges; any other chart scales itself to the data.
    if (c.x.nSensor == TColumnRef::kTime && span > 0 && yMax > yMin) {
      // For the "motion" entry, x is time and span is 5, so the axis runs from 0 to 5. A span of
      // 0, used for modes other than fixed rate, or an empty y range leaves the record's own
      // defaults.
      chart->record.dXMin = 0;
      chart->record.dXMax = span;
      chart->record.dYMin = yMin;
      chart->record.dYMax = yMax;
    }
    page.charts.push_back(std::move(chart));
  }
  return true;
}

// The main window as the controller and the application see it: there is
// one, so a sampling mode made current is announced and the live time
// column takes its decimals and span, as in the program; it does nothing
// else.
class CQuietFrame : public IMainFrameLink {
 public:
  BOOL IsEnabled() override { return FALSE; }
  void EnableRefreshTimer(BOOL) override {}
  void StartStopTimer() override {}
  void UpdateFrameTitle() override {}
  BOOL HasActiveView() override { return FALSE; }
  ILabPageLink* GetActivePage() override { return nullptr; }
  ILabPageLink* CreateActivePage() override { return nullptr; }
  void SetSpecialMode(int, int) override {}
  void RunInputDialog(int) override {}
  BOOL RunNewExperimentDialog(std::string*) override { return FALSE; }
  void DestroyReplayWindow() override {}
  BOOL OpenFirstCollector() override { return FALSE; }
  void CloseCollector() override {}
};

// Static because the application is given its address in StartTemplateModel and holds it until
// StopTemplateModel clears it.
CQuietFrame g_quietFrame;

}  // namespace

bool StartTemplateModel(const std::string& sensorTablePath, std::string* error) {
  RegisterSerialClasses();
  // A file that loads but yields no rows counts as a failure too. This returns before the
  // application and frame are attached.
  if (!theSensorInfoTable.LoadFile(sensorTablePath) || theSensorInfoTable.GetSize() == 0)
    return Fail(error, "cannot read the sensor table " + sensorTablePath);
  SetAcquisitionApp(&theApp);
  theApp.SetMainFrame(&g_quietFrame);
  theCollectManager.Initialize();
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  return true;
}

bool UseTemplateSensorTable(const std::string& sensorTablePath, std::string* error) {
  // No sensor of a template built before may outlive the rows it looks up.
  theCollectManager.Reset();
  theDataManager.RemoveAll();
  theSensorInfoTable.RemoveAll();
  // The old rows are already gone here, so after a failure no template can be built until a later
  // load succeeds.
  if (!theSensorInfoTable.LoadFile(sensorTablePath) || theSensorInfoTable.GetSize() == 0)
    return Fail(error, "cannot read the sensor table " + sensorTablePath);
  return true;
}

bool UseTemplateStrings(bool english, const std::string& englishDir, std::string* error) {
  ResetStringTable();
  // For Chinese the test stops at `english` and the folder is not read. The reset before it drops
  // the previous language's texts, and the one after a failure drops a partial load.
  if (english && LoadEnglishStringDir(englishDir) <= 0) {
    ResetStringTable();
    return Fail(error, "no English texts in " + englishDir);
  }
  return true;
}

// Takes things down in dependency order: sensors before the groups and the sensor rows they refer
// to.
void StopTemplateModel() {
  theCollectManager.Reset();
  theDataManager.RemoveAll();
  theApp.SetMainFrame(nullptr);
  SetAcquisitionApp(nullptr);
  SetInterfaceEnglish(false);
  ResetStringTable();
  theSensorInfoTable.RemoveAll();
}

std::string TemplateFileStem(const TExperimentTemplate& spec, bool english) {
  return english ? spec.nameEn : spec.nameZh;
}

bool BuildTemplate(const TExperimentTemplate& spec, bool english, CDocumentFile& doc,
                   CTemplatePages& pages, std::string* error) {
  // Set before any content is created, so that sensors and columns are made under the requested
  // language.
  SetInterfaceEnglish(english);
  CDocumentFile::EmptyContents(pages);
  CDocumentFile::NewContents();
  theApp.SetRunState(0);
  for (std::size_t i = 0; i < spec.sensors.size(); ++i) {
    std::string message;
    const int index = theCollectManager.AddSensor(spec.sensors[i], &message);
    // Pages refer to sensors by position, so the controller must number them exactly as the
    // catalogue does: the types {4, 4} must come back as 0 and 1. Any other index, negative ones
    // included, is a refusal.
    if (index != static_cast<int>(i))
      return Fail(error, "sensor type " + std::to_string(spec.sensors[i]) + " refused: " + message);
    CDataItem* column = theCollectManager.GetSensorAt(index)->GetDataItem();
    if (column == nullptr) return Fail(error, "a sensor without its column");
  }
  // Comes after the sensors because the special mode is set by adding one.
  if (!ApplyMode(spec, error)) return false;

  const double span = spec.mode == ETemplateMode::kFixedRate ? spec.dSpan : 0;
  for (std::size_t i = 0; i < spec.pages.size(); ++i) {
    // The emptied pages already hold a first page, so a spec with two pages creates one more, and
    // a spec with none keeps that first page.
    if (i > 0) pages.CreatePage();
    if (!BuildPage(spec.pages[i], english, span, pages.Page(static_cast<int>(i)), error)) return false;
  }
  pages.ActivatePage(0);

  if (!doc.SetBlockText(CDocumentFile::BLOCK_NAME, TemplateFileStem(spec, english)))
    return Fail(error, "the name does not fit the code page");
  doc.SetBlockText(CDocumentFile::BLOCK_EXPERIMENTER, "");
  doc.SetBlockText(CDocumentFile::BLOCK_CLASS, "");
  const std::string equipment = english ? spec.equipmentEn : spec.equipmentZh;
  // Tested beforehand because SetEquipment reports nothing here.
  if (!IsCp936Representable(equipment)) return Fail(error, "the equipment text does not fit the code page");
  doc.SetEquipment(equipment);
  return true;
}
