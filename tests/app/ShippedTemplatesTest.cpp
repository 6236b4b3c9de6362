// The shipped experiment templates as the build wrote them (build/shipped):
// every line of both "sequence.txt" names a folder with templates; every
// template of the catalogue is there in both languages, opens through the
// document codec without a message and holds its sensors, sampling mode,
// texts and pages, each window on columns the document has, laid out as the
// page's rule lays it out; its columns named in its language (over that
// language's sensor file); saved again it gives its own bytes; and each has
// its guide, which the guide unpacker shows with its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/AppStandIns.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "app/DocumentFile.h"
#include "app/NewExperimentRules.h"
#include "app/ZubApp.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "pages/LabWndRules.h"
#include "platform/web/MhtArchive.h"
#include "tools/templates/TemplateBuilder.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"

namespace fs = std::filesystem;

namespace {

// The tests walk the template catalogue in each language they cover and compare the shipped files
// with what its specs say. The fixture starts the template model and hands its own document and
// main window to theApp. A test then picks the sensor table and interface language, opens a
// template by the path derived from its spec, and reads the result from the pages it passed in and
// from the global collect and data managers. Those globals are shared by all the tests, so the
// language must be set before a template is opened, and TearDown empties them again.
std::string ReadAll(const fs::path& path) {
  // Binary mode keeps line ends untranslated, which the byte-for-byte comparison needs. A file
  // that cannot be opened reads as an empty string, so the failure shows up in the caller's
  // comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in as theApp's active document and drops every change of the modified flag, whatever
// value is passed.
class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

class ShippedTemplateFiles : public testing::Test {
 protected:
  // Runs once before the first test of the suite, not per test, so the window classes are already
  // registered whenever a template is opened.
  static void SetUpTestSuite() { RegisterTemplateWindowClasses(); }
  void SetUp() override {
    std::string error;
    // A failed assertion here skips the test body, but gtest still runs TearDown. The model starts
    // on the Chinese sensor file; tests that need a particular language replace the table
    // themselves.
    ASSERT_TRUE(StartTemplateModel(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg", &error))
        << error;
    // A main window, as when the program opens a template: the mode read
    // is announced and the time column takes its settings.
    theApp.SetActiveDocument(&m_document);
    theApp.SetMainFrame(&m_frame);
  }
  // The contents are emptied while the document and main window are still registered, and the
  // model stops last. Both pointers lead to members of this fixture, so they must be cleared
  // before it is destroyed, or theApp would keep dangling ones into the next test.
  void TearDown() override {
    CTemplatePages pages;
    CDocumentFile::EmptyContents(pages);
    theApp.SetMainFrame(nullptr);
    theApp.SetActiveDocument(nullptr);
    theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
    StopTemplateModel();
  }

  static std::string SensorFile(bool english) {
    return std::string(VANTREL_SOURCE_DIR) + (english ? "/resource/settings/sensors_en.kcfg"
                                                      : "/resource/settings/sensors.kcfg");
  }
  static fs::path Root(bool english) { return TemplateRootPath(VANTREL_SHIPPED_DIR, english ? TRUE : FALSE); }
  // The folder names in the order of the list file; a spec's nLabType is an index into this order.
  static std::vector<std::string> LabTypes(bool english) {
    return ReadLabTypeTabs((Root(english) / kLabTypeListFile).string(), "").names;
  }
  // Builds root / lab type folder / stem + ".kavo"; nLabType 1 picks the second name in the list.
  // The list file is read again on each call, and at() throws if the list is shorter than the
  // index requires.
  static fs::path TemplatePath(const TExperimentTemplate& spec, bool english) {
    return Root(english) / LabTypes(english).at(static_cast<std::size_t>(spec.nLabType)) /
           (TemplateFileStem(spec, english) + ".kavo");
  }

  CQuietDocument m_document;
  standin::CMainFrame m_frame;
};

TEST_F(ShippedTemplateFiles, EveryLabTypeHasTemplatesAndEveryTemplateItsGuide) {
  // Counts over both languages, so the final comparison is with twice the catalogue size: 10 specs
  // would require 20 files.
  std::size_t total = 0;
  for (bool english : {false, true}) {
    const std::vector<std::string> labTypes = LabTypes(english);
    ASSERT_EQ(labTypes.size(), 3u) << Root(english);
    for (const std::string& labType : labTypes) {
      const fs::path folder = Root(english) / labType;
      int templates = 0;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // The folder holds the guides beside the templates; anything without the exact extension
        // is passed over and not counted.
        if (entry.path().extension() != ".kavo") continue;
        ++templates;
        fs::path guide = entry.path();
        guide.replace_extension(".mht");
        EXPECT_TRUE(fs::is_regular_file(guide)) << guide;
      }
      EXPECT_GE(templates, 1) << folder;
      total += static_cast<std::size_t>(templates);
    }
  }
  // Nothing but the catalogue's templates, each in both languages.
  EXPECT_EQ(total, 2 * TemplateCatalog().size());
}

// Mismatches reported with EXPECT let the walk go on to the next template, while a failed ASSERT
// ends the whole test. The ASSERTs therefore stand before the lines that index or dereference what
// they check.
TEST_F(ShippedTemplateFiles, EachOpensThroughTheCodecWithItsSensorsModeAndPages) {
  for (bool english : {false, true}) {
    // The program in each language reads that language's sensor file.
    std::string error;
    // Must come before OpenFile: the column descriptions are compared below with the sensor
    // information, which has to be in the same language.
    ASSERT_TRUE(UseTemplateSensorTable(SensorFile(english), &error)) << error;
    for (const TExperimentTemplate& spec : TemplateCatalog()) {
      SCOPED_TRACE(std::string(spec.key) + (english ? " en" : " zh"));
      const fs::path path = TemplatePath(spec, english);

      // What the new-experiment dialog reads of it.
      TDocInfoBlock block{};
      std::string equipment;
      ASSERT_TRUE(ReadDocHeader(path.string(), &block, &equipment)) << path;
      EXPECT_EQ(equipment, english ? spec.equipmentEn : spec.equipmentZh);
      // Slots past the spec's sensors must be zero. With two sensors, slots 0 and 1 hold their
      // type codes and the remaining ones 0.
      for (std::size_t i = 0; i < kDocInfoSensorCount; ++i)
        EXPECT_EQ(block[kDocInfoSensorOffset + i], i < spec.sensors.size() ? spec.sensors[i] : 0) << i;

      SetInterfaceEnglish(english);
      CDocumentFile doc;
      CTemplatePages pages;
      const TDocFileResult opened = doc.OpenFile(path.string(), pages);
      ASSERT_TRUE(opened.bOk) << opened.GetMessage();
      EXPECT_EQ(doc.GetFileVersion(), CDocumentFile::kCurrentVersion);
      EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), TemplateFileStem(spec, english));
      EXPECT_FALSE(doc.HasPassword());
      EXPECT_TRUE(doc.IsUnlocked());

      ASSERT_EQ(theCollectManager.GetSensorCount(), static_cast<int>(spec.sensors.size()));
      for (std::size_t i = 0; i < spec.sensors.size(); ++i) {
        CSensor* sensor = theCollectManager.GetSensorAt(static_cast<int>(i));
        EXPECT_EQ(sensor->GetType(), spec.sensors[i]);
        ASSERT_NE(sensor->GetDataItem(), nullptr);
        // The column is named after the type in the template's language.
        const std::string description = sensor->GetDataItem()->GetDescription();
        // rfind with position 0 tests for a prefix: the description must begin with the type's
        // own, and anything may follow it.
        EXPECT_EQ(description.rfind(sensor->GetInfo().strDescription, 0), 0u) << description;
        EXPECT_EQ(sensor->GetDataItem()->GetUnit(), sensor->GetUnit());
        if (english) {
          // Requires plain ASCII, which is stricter than HasChineseCharacter: "°" is C2 B0 in
          // UTF-8 and would fail here. The unit is left out of this check for that reason.
          for (char c : description + sensor->GetTypeName())
            EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << description;
        }
      }
      const int mode = spec.mode == ETemplateMode::kFixedRate  ? SAMPLING_FIXED_RATE
                       : spec.mode == ETemplateMode::kPhotogate ? SAMPLING_PHOTOGATE
                                                                : SAMPLING_SPECIAL;
      EXPECT_EQ(theCollectManager.GetMode(), mode);
      if (spec.mode == ETemplateMode::kFixedRate) {
        EXPECT_DOUBLE_EQ(theCollectManager.GetCollectParam().dRate, spec.dRate);
        EXPECT_DOUBLE_EQ(theCollectManager.GetCollectParam().dTimeSpan, spec.dSpan);
      }
      if (spec.mode == ETemplateMode::kPhotogate) {
        EXPECT_EQ(theCollectManager.GetCollectParam().nGDMSubMode, spec.nGDMSubMode);
        EXPECT_EQ(theCollectManager.GetGDMTimingMode(), spec.nGDMTiming);
        TGDMModeSetting gdm;
        theCollectManager.GetGDMSetting(&gdm);
        EXPECT_EQ(gdm.nSensor, spec.nGDMSensor);
      }

      // A spec without pages still opens with one page, so at least 1 is expected; that page is
      // checked to be empty further down.
      const std::size_t pageCount = std::max<std::size_t>(spec.pages.size(), 1);
      ASSERT_EQ(pages.GetPageCount(), static_cast<int>(pageCount));
      EXPECT_EQ(pages.GetCurPageIndex(), 0);
      for (std::size_t p = 0; p < spec.pages.size(); ++p) {
        const TPageSpec& want = spec.pages[p];
        CTemplatePage& page = pages.Page(static_cast<int>(p));
        EXPECT_EQ(page.base.strName, english ? want.nameEn : want.nameZh);
        // gtest evaluates the streamed operands only when the check fails, so front() is reached
        // only with at least one note present.
        EXPECT_TRUE(page.notes.empty()) << page.notes.front();  // the stored layout was kept
        ASSERT_EQ(page.meters.size(), want.meters.size());
        ASSERT_EQ(page.grids.size(), want.tables.size());
        ASSERT_EQ(page.charts.size(), want.charts.size());
        // The expected splitters are computed afresh from the page's window counts at the fixed
        // template page size, so a stored layout that departs from the rule is noticed.
        EXPECT_EQ(page.splitters, LaidOutSplitters(page.Counts(), kTemplatePageWidth, kTemplatePageHeight));
        // Every window names columns of the document.
        for (const auto& meter : page.meters) {
          ASSERT_TRUE(meter->record.bHasItem);
          EXPECT_NE(FindColumnByIdBytes(meter->record.id), nullptr);
        }
        for (std::size_t g = 0; g < page.grids.size(); ++g) {
          ASSERT_EQ(page.grids[g]->record.ids.size(), want.tables[g].size());
          for (const auto& id : page.grids[g]->record.ids) EXPECT_NE(FindColumnByIdBytes(id), nullptr);
        }
        for (std::size_t c = 0; c < page.charts.size(); ++c) {
          const TChartRecord& chart = page.charts[c]->record;
          ASSERT_TRUE(chart.bHasX);
          CDataItem* x = FindColumnByIdBytes(chart.xId);
          ASSERT_NE(x, nullptr);
          // Holds in both directions: a time X in the spec must give the time column, and a sensor
          // X must not.
          EXPECT_EQ(x->GetType() == DT_TIME, want.charts[c].x.nSensor == TColumnRef::kTime);
          ASSERT_EQ(chart.yIds.size(), want.charts[c].ys.size());
          for (std::size_t y = 0; y < chart.yIds.size(); ++y) {
            const TColumnRef ref = want.charts[c].ys[y];
            // Compares pointers: each Y id must lead to the very column object of the sensor named
            // at the same position in the spec.
            EXPECT_EQ(FindColumnByIdBytes(chart.yIds[y]),
                      theCollectManager.GetSensorAt(ref.nSensor)->GetDataItem());
          }
        }
      }
      if (spec.pages.empty()) {
        EXPECT_EQ(pages.Page(0).Counts(), (TPageCounts{0, 0, 0}));
      }

      // Saved again, the template gives its own bytes: nothing of it is
      // lost or changed by opening it.
      std::vector<BYTE> again;
      ASSERT_TRUE(doc.StoreToBytes(pages, &again).bOk);
      const std::string bytes = ReadAll(path);
      const std::string saved(again.begin(), again.end());
      std::size_t at = 0;
      while (at < saved.size() && at < bytes.size() && saved[at] == bytes[at]) ++at;
      // The loop above stops at the first differing byte, or at the shorter length when one text
      // is a prefix of the other. EXPECT_TRUE with that offset keeps the message short, where
      // EXPECT_EQ would print both files.
      EXPECT_TRUE(saved == bytes) << "saved again differs from byte " << at << " of " << bytes.size();
    }
  }
}

// A Chinese character (CJK ideographs, their punctuation and full-width
// forms) anywhere in a UTF-8 text; units such as "°C" or "Ω" are none.
bool HasChineseCharacter(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, and 0x7F >> length masks off its marker bits. "温"
    // is E6 B8 A9: length 3, E6 & 0x0F = 6, then 0x1B8, then 0x6E29, which lies in the first
    // range. "℃" decodes to 0x2103, below 0x2E80, and does not count.
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? c : c & (0x7F >> length);
    // The second condition stops at the end of the text, so a sequence cut short is judged by the
    // bits gathered so far.
    for (int k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
        (code >= 0xFF00 && code <= 0xFFEF))
      return true;
    i += static_cast<std::size_t>(length);
  }
  return false;
}

TEST_F(ShippedTemplateFiles, EnglishTemplatesHoldNoChineseText) {
  std::string error;
  // Table and interface language are both switched to English before anything is opened, as names
  // may be drawn from either.
  ASSERT_TRUE(UseTemplateSensorTable(SensorFile(true), &error)) << error;
  SetInterfaceEnglish(true);
  for (const TExperimentTemplate& spec : TemplateCatalog()) {
    SCOPED_TRACE(spec.key);
    CDocumentFile doc;
    CTemplatePages pages;
    const TDocFileResult opened = doc.OpenFile(TemplatePath(spec, true).string(), pages);
    ASSERT_TRUE(opened.bOk) << opened.GetMessage();
    std::vector<std::string> texts = {doc.GetBlockText(CDocumentFile::BLOCK_NAME)};
    // Without a group the loop below would add no column texts and the test would pass without
    // having looked at them.
    ASSERT_GT(theDataManager.GetGroupCount(), 0);
    for (int g = 0; g < theDataManager.GetGroupCount(); ++g) {
      CDataGroup* group = theDataManager.GetGroup(g);
      texts.push_back(group->GetName());
      for (int c = 0; c < group->GetItemCount(); ++c) {
        CDataItem* item = group->GetItem(c);
        texts.insert(texts.end(), {item->GetSymbol(), item->GetDescription(), item->GetUnit()});
      }
    }
    for (int p = 0; p < pages.GetPageCount(); ++p) {
      texts.push_back(pages.Page(p).base.strName);
      for (const auto& chart : pages.Page(p).charts) texts.push_back(chart->record.strYTitle);
    }
    for (const std::string& text : texts) EXPECT_FALSE(HasChineseCharacter(text)) << text;
  }
}

// Unpacks each guide below the test's temporary folder and checks the page as written there, not
// the archive's raw text.
TEST_F(ShippedTemplateFiles, EachGuideUnpacksWithItsHeadingAndPicture) {
  const std::string tempRoot = ::testing::TempDir();
  for (bool english : {false, true}) {
    for (const TExperimentTemplate& spec : TemplateCatalog()) {
      SCOPED_TRACE(std::string(spec.key) + (english ? " en" : " zh"));
      fs::path guide = TemplatePath(spec, english);
      guide.replace_extension(".mht");
      CMhtArchive archive;
      ASSERT_TRUE(archive.Unpack(guide.string(), tempRoot)) << MhtErrorName(archive.GetError());
      const std::string html = ReadAll(archive.GetPagePath());
      EXPECT_NE(html.find("<h1>" + TemplateFileStem(spec, english) + "</h1>"), std::string::npos);
      EXPECT_NE(html.find(english ? spec.equipmentEn : spec.equipmentZh), std::string::npos);
      // The picture is a part of the archive, and the page refers to the
      // name the unpacker gave it.
      int pictures = 0;
      for (const TMhtPart& part : archive.GetParts()) {
        if (part.type != "image/png") continue;
        ++pictures;
        // The page must use the file name the unpacker chose for the part; together with the check
        // below that no "cid:" is left, this shows that the reference was rewritten.
        EXPECT_NE(html.find(part.fileName), std::string::npos);
        const std::string png = ReadAll(fs::path(archive.GetFolder()) / part.fileName);
        // Compares the eight-byte PNG signature. substr(0, 8) on a shorter or empty file returns
        // what there is, so a missing picture fails the comparison and does not throw.
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      }
      EXPECT_EQ(pictures, 1);
      EXPECT_EQ(html.find("cid:"), std::string::npos);
    }
  }
}

}  // namespace
