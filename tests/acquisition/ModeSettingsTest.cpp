// The settings records read and write themselves: their sizes are the
// document's, a record read back equals the one written, and a code or row
// out of range reads as the record's default.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/ModeSettings.h"
#include "platform/afx/Archive.h"
#include "support/TextBounds.h"

namespace {

template <class T>
std::vector<BYTE> Written(const T& record) {
  CArchive ar;
  record.Write(ar);
  return ar.GetBuffer();
}

template <class T>
T ReadBack(const std::vector<BYTE>& bytes) {
  CArchive ar(bytes.data(), bytes.size());
  T record;
  record.Read(ar);
  EXPECT_EQ(ar.Remaining(), 0u);
  return record;
}

std::vector<BYTE> Ints(const std::vector<std::int32_t>& values, bool withDouble = false) {
  CArchive ar;
  for (std::int32_t v : values) ar << v;
  if (withDouble) ar << 1.25;
  return ar.GetBuffer();
}

TEST(ModeSettings, RecordsHaveTheDocumentsSizesAndReadBack) {
  const TTimerModeSetting timer{25, 20, 0, 1, 0};
  const TTriggerModeSetting trigger{26, 14, 1, TRIGGER_EVERY_CHANGE, 2, TRIGGER_FALLS, 2.5};
  const TGDMModeSetting gdm{21, 1, -1, GDM_SUB_BLOCKING};
  const TSpecModeSetting spec{250, 0};
  EXPECT_EQ(Written(timer).size(), 20u);
  EXPECT_EQ(Written(trigger).size(), 32u);
  EXPECT_EQ(Written(gdm).size(), 16u);
  EXPECT_EQ(Written(spec).size(), 8u);
  EXPECT_EQ(Written(ReadBack<TTimerModeSetting>(Written(timer))), Written(timer));
  EXPECT_EQ(Written(ReadBack<TTriggerModeSetting>(Written(trigger))), Written(trigger));
  EXPECT_EQ(Written(ReadBack<TGDMModeSetting>(Written(gdm))), Written(gdm));
  EXPECT_EQ(Written(ReadBack<TSpecModeSetting>(Written(spec))), Written(spec));
  // Field order on the wire: the trigger kind is the fourth int.
  EXPECT_EQ(Written(trigger)[12], TRIGGER_EVERY_CHANGE);
}

TEST(ModeSettings, OutOfRangeValuesReadAsTheDefaults) {
  const TTriggerModeSetting trigger =
      ReadBack<TTriggerModeSetting>(Ints({999, -1, 1, 3, 4, 2}, true));
  EXPECT_EQ(trigger.nRateRow, TTriggerModeSetting{}.nRateRow);
  EXPECT_EQ(trigger.nTimeRow, TTriggerModeSetting{}.nTimeRow);
  EXPECT_EQ(trigger.nKind, TRIGGER_START);
  EXPECT_EQ(trigger.nSensor, 4);  // checked by the controller against its sensors
  EXPECT_EQ(trigger.nCondition, TRIGGER_RISES);
  EXPECT_EQ(trigger.dThreshold, 1.25);

  const TGDMModeSetting gdm = ReadBack<TGDMModeSetting>(Ints({-5, 1, 7, 4}));
  EXPECT_EQ(gdm.nRateRow, TGDMModeSetting{}.nRateRow);
  EXPECT_EQ(gdm.nSensor, 7);
  EXPECT_EQ(gdm.nSubMode, GDM_SUB_EDGE);
  EXPECT_EQ(ReadBack<TGDMModeSetting>(Ints({20, 0, -1, GDM_SUB_PROJECTILE})).nSubMode,
            GDM_SUB_PROJECTILE);
}

// The manual mode's column texts come from fields of the sensor-type file
// (a field holds at most 2047 bytes): each of the six reads up to 4 KiB,
// and a longer one (or a length of 2^31 in a short file) is refused naming
// the text and its column.
TEST(ModeSettings, ManualColumnTextsAreReadWithinTheirBound) {
  const char* const names[] = {"title", "symbol", "unit"};
  for (int field = 0; field < 6; ++field) {
    const auto text = [field](const TManualColumns& m) {
      const TManualColumn& c = m.columns[field / 3];
      return field % 3 == 0 ? c.strTitle : field % 3 == 1 ? c.strSymbol : c.strUnit;
    };
    textbounds::ExpectTextBound(
        std::string(names[field % 3]) + " of manual column " + std::to_string(field / 3 + 1), 4096,
        [field](const std::string& value, std::size_t* at) {
          CArchive ar;
          ar << std::int32_t{2};
          for (int i = 0; i < 6; ++i) {
            if (i == field) *at = ar.GetPosition();
            ar.WriteStringBytes(i == field ? value : std::string("v"));
          }
          return ar.GetBuffer();
        },
        [text](const std::vector<BYTE>& bytes) {
          CArchive ar(bytes.data(), bytes.size());
          TManualColumns manual;
          ReadManualColumns(ar, manual);
          EXPECT_EQ(ar.Remaining(), 0u);
          EXPECT_EQ(manual.nCount, 2);
          return text(manual);
        });
  }
}

}  // namespace
