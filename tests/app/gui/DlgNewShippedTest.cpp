// The new-experiment dialog over the shipped template roots as the build
// wrote them, in both interface languages: one tab per lab type, each
// listing the catalogue's templates of that type, each template's sensors
// named in the information text and its guide link shown.
#include <gtest/gtest.h>
#include <wx/notebook.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "acquisition/SensorInfoTable.h"
#include "app/NewExperimentRules.h"
#include "app/gui/DlgNew.h"
#include "base/StringTable.h"
#include "platform/win/Profile.h"
#include "support/FrameTest.h"
#include "tools/templates/TemplateCatalog.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/FileListCtrl.h"
#include "widgets/gui/GuiText.h"

namespace fs = std::filesystem;

namespace {

// Fixture for tests that read two process-wide settings, the sensor table and the profile path.
// SetUp fills the table from the source tree and points the profile at a new temporary folder.
// TearDown empties the table, clears the path and sets the interface language back to false.
class DlgNewShipped : public wxtest::FrameTest {
 protected:
  DlgNewShipped() : FrameTest(wxSize(800, 600)) {}
  void SetUp() override {
    FrameTest::SetUp();
    if (!wxtest::IsWxStarted()) return;
    theSensorInfoTable.RemoveAll();
    ASSERT_TRUE(theSensorInfoTable.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg"));
    // The dialog stores its tab when it goes: into a profile of the test's own.
    std::string pattern = (fs::temp_directory_path() / "vantrel-dlgnew-shipped-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so it needs a writable
    // buffer, and pattern holds the real folder name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    SetProfilePath((m_dir / "vantrel.ini").string());
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    // A failed ASSERT can leave the test while English is on, so the language is put back here and
    // not at the end of the test.
    SetInterfaceEnglish(false);
    SetProfilePath("");
    theSensorInfoTable.RemoveAll();
    std::error_code ec;
    // The error_code overload reports a failed delete through ec, so clean-up does not throw.
    fs::remove_all(m_dir, ec);
    FrameTest::TearDown();
  }
  fs::path m_dir;
};

TEST_F(DlgNewShipped, ListsEveryLabTypeWithItsTemplatesSensorsAndGuides) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "en" : "zh");
    SetInterfaceEnglish(english);
    const std::string root = TemplateRootPath(VANTREL_SHIPPED_DIR, english ? TRUE : FALSE);
    const std::vector<std::string> labTypes =
        ReadLabTypeTabs(root + "/" + kLabTypeListFile, "").names;
    // The language is set before the dialog is built, as the dialog gets only the shipped folder
    // and must find the root for that language itself.
    auto* dlg = new CDlgNew(m_frame, VANTREL_SHIPPED_DIR);
    dlg->Show();
    wxtest::RunLoop(30);
    // Has to be an ASSERT: the loop below uses each index of labTypes as a page number.
    ASSERT_EQ(dlg->GetTabs()->GetPageCount(), labTypes.size());
    for (std::size_t tab = 0; tab < labTypes.size(); ++tab) {
      SCOPED_TRACE(labTypes[tab]);
      EXPECT_EQ(FromWx(dlg->GetTabs()->GetPageText(tab)), labTypes[tab]);
      dlg->SelectTab(static_cast<int>(tab));
      std::vector<std::string> want;
      // A template's nLabType is compared with the tab index, so the order of names in the lab
      // type list must match the catalogue's numbering: nLabType 2 is expected on the third tab.
      for (const TExperimentTemplate& spec : TemplateCatalog())
        if (spec.nLabType == static_cast<int>(tab)) want.push_back(english ? spec.nameEn : spec.nameZh);
      std::vector<std::string> listed;
      for (int i = 0; i < dlg->GetList()->GetItemCount(); ++i)
        listed.push_back(FromWx(dlg->GetList()->GetItemText(i)));
      // Both sides are sorted, so display order is not checked, but a missing, extra or doubled
      // name still fails.
      std::sort(want.begin(), want.end());
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, want);
      for (int i = 0; i < dlg->GetList()->GetItemCount(); ++i) {
        dlg->SelectTemplate(i);
        const std::string name = dlg->GetTemplateName();
        SCOPED_TRACE(name);
        const auto spec = std::find_if(TemplateCatalog().begin(), TemplateCatalog().end(),
                                       [&](const TExperimentTemplate& s) { return name == (english ? s.nameEn : s.nameZh); });
        ASSERT_NE(spec, TemplateCatalog().end());
        // Every sensor of the template is named, none is "none".
        const std::string info = dlg->GetInfoText();
        // rfind with position 0 can match only at the very start, so this checks that the text
        // begins with string 473.
        EXPECT_EQ(info.rfind(LoadStr(473), 0), 0u) << info;
        EXPECT_EQ(info.find(LoadStr(475)), std::string::npos) << info;
        for (int code : spec->sensors)
          EXPECT_NE(info.find(theSensorInfoTable.GetAt(code).strName), std::string::npos) << code << info;
        EXPECT_TRUE(dlg->GetGuideLink()->IsShown());
        EXPECT_TRUE(fs::is_regular_file(dlg->GetTemplatePath()));
      }
    }
    // Destroy only schedules a top-level window for deletion; the loop run after it lets that
    // happen before the next language is set.
    dlg->Destroy();
    wxtest::RunLoop(20);
  }
}

}  // namespace
