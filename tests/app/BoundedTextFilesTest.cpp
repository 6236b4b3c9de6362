// The program's text and settings files are read only within the size and
// line length such a file can sensibly hold: a file padded far past it, or
// one line longer than a line can be, is refused with the file named before
// its content is taken, and a real file still reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "acquisition/SensorInfoTable.h"
#include "app/NewExperimentRules.h"
#include "base/StringTable.h"
#include "platform/afx/SettingsFile.h"
#include "platform/kernel/LibUsbBackend.h"
#include "vantrel_source_dir.h"

namespace {

// Far past every reader's limit; the padding is sparse, so the file costs
// no disk.
constexpr off_t kPaddedSize = 64LL * 1024 * 1024;

struct TReadResult {
  bool ok = false;
  std::string message;  // what the reader says of a refusal
};

struct TReaderCase {
  const char* name;
  const char* shipped;  // a real file of the kind, from the source tree
  std::size_t lineLimit;
  std::function<TReadResult(const std::string& path)> read;
};

TReadResult ReadSettings(const std::string& path) {
  TReadResult r;
  r.ok = LoadSettingsFile(
             path, [](const std::string&, std::string&) { return TRUE; }, r.message) != FALSE;
  return r;
}

TReadResult ReadSensors(const std::string& path) {
  CSensorInfoTable table;
  TReadResult r;
  r.ok = table.LoadFile(path) != FALSE;
  if (!r.ok && table.GetDamage() != nullptr)
    r.message = table.GetLoadFailureText() + " / " + table.GetDamage()->strReason;
  return r;
}

TReadResult ReadStrings(const std::string& path) {
  TakeStringTableNotes();
  TReadResult r;
  r.ok = LoadEnglishStrings(path) > 0;
  for (const std::string& note : TakeStringTableNotes()) r.message += note + "\n";
  ResetStringTable();
  return r;
}

TReadResult ReadUsb(const std::string& path) {
  std::vector<UsbCollectorModel> models;
  TReadResult r;
  r.ok = LoadUsbCollectorModels(path, models, &r.message) != FALSE;
  return r;
}

TReadResult ReadSequence(const std::string& path) {
  const TLabTypeTabs tabs = ReadLabTypeTabs(path, "");
  return TReadResult{!tabs.names.empty(), tabs.error};
}

const TReaderCase kReaders[] = {
    {"ChartSettings", "resource/settings/chart.kcfg", 4096, ReadSettings},
    {"TableSettings", "resource/settings/table.kcfg", 4096, ReadSettings},
    {"Sensors", "resource/settings/sensors.kcfg", 4096, ReadSensors},
    {"SensorsEnglish", "resource/settings/sensors_en.kcfg", 4096, ReadSensors},
    {"Strings", "resources/strings/en_app.txt", 16384, ReadStrings},
    {"Usb", "resource/settings/usb.kcfg", 4096, ReadUsb},
    {"Sequence", "shipped/实验模板/sequence.txt", 1024, ReadSequence},
};

class BoundedTextFileTest : public testing::TestWithParam<TReaderCase> {
 protected:
  std::string Shipped() const { return ReadFileBytes(std::string(VANTREL_SOURCE_DIR) + "/" + GetParam().shipped); }
  std::string Copy() const {
    const std::string shipped = GetParam().shipped;
    return m_dir / shipped.substr(shipped.rfind('/') + 1);
  }
  TempDir m_dir;
};

TEST_P(BoundedTextFileTest, TheShippedFileReads) {
  const std::string path = Copy();
  WriteFileBytes(path, Shipped());
  const TReadResult r = GetParam().read(path);
  EXPECT_TRUE(r.ok) << r.message;
}

TEST_P(BoundedTextFileTest, AFilePaddedFarPastItsKindIsRefusedWithItsName) {
  const std::string path = Copy();
  WriteFileBytes(path, Shipped());
  ASSERT_EQ(::truncate(path.c_str(), kPaddedSize), 0);
  const TReadResult r = GetParam().read(path);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("larger than"), std::string::npos) << r.message;
}

TEST_P(BoundedTextFileTest, ALineLongerThanALineOfItsKindIsRefusedWithItsName) {
  // The real file, then one comment-like line just past the line limit:
  // short as a file, but no line of this kind is so long.
  const std::string path = Copy();
  std::string text = Shipped();
  if (!text.empty() && text.back() != '\n') text += "\n";
  text += std::string(GetParam().lineLimit + 1, '#') + "\n";
  WriteFileBytes(path, text);
  const TReadResult r = GetParam().read(path);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("longer than"), std::string::npos) << r.message;
}

TEST_P(BoundedTextFileTest, ALineAtTheLimitStillReads) {
  const std::string path = Copy();
  std::string text = Shipped();
  if (!text.empty() && text.back() != '\n') text += "\n";
  // A comment in the settings and string files; a tab name in the sequence
  // list; the sensor reader skips a line that is no record.
  text += std::string(GetParam().lineLimit, '#') + "\n";
  WriteFileBytes(path, text);
  const TReadResult r = GetParam().read(path);
  EXPECT_TRUE(r.ok) << r.message;
}

INSTANTIATE_TEST_SUITE_P(Readers, BoundedTextFileTest, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<TReaderCase>& info) { return info.param.name; });

}  // namespace
