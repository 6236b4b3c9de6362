/*
 * Checks how CSensor turns raw readings into values and how it writes itself to a document and
 * reads itself back. Table text built from rows goes into the global theSensorInfoTable, SetType
 * and SetRange pick a row and range from it, and Convert applies that range's formula and then the
 * sensor's own calibration, zero offset and scale. Columns live in the global theDataManager, so
 * the fixture fills and empties both globals around each test. The record tests build the expected
 * bytes by hand, compare them with what Serialize stores, and feed good, old and damaged records
 * back in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "SensorTableSupport.h"
#include "acquisition/Sensor.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataSubject.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

using namespace sensortest;

namespace {

// Adds two types whose formula divides by ten, so expected values can be worked out by eye: raw 32
// reads 3.2. The two ranges of type 7 differ in calibration kind, "1,9" naming two standards and
// "5" one, which lets a range change switch the two-point flag.
std::map<int, RowSpec> ConversionRows() {
  std::map<int, RowSpec> o = StandardOverrides();
  o[5] = RowSpec{.name = "十分之一", .ranges = {{"R(0.1)", "-1", "0", "400", "1", "V", "@var/10"}}};
  o[7] = RowSpec{.name = "两点",
                 .ranges = {{"R(0.1)", "1,9", "0", "400", "1", "V", "@var/10"},
                            {"S(0.1)", "5", "0", "400", "1", "V", "@var/10"}}};
  return o;
}

class SensorTest : public SensorTableTest {
 protected:
  // The base SetUp is not called, because Install here loads this fixture's own rows in place of
  // the standard ones.
  void SetUp() override {
    Install(MakeTableText(ConversionRows()));
    RegisterSerialClasses();
  }
  // Sensors held by a test body are destroyed before this runs, but the columns belong to
  // theDataManager and would carry over into the next test.
  void TearDown() override {
    theDataManager.RemoveAll();
    SensorTableTest::TearDown();
  }

  static std::unique_ptr<CSensor> Make(int type, int range = 0) {
    auto s = std::make_unique<CSensor>();
    s->SetType(type);
    // A new type starts at range 0, so only other ranges need the call.
    if (range != 0) s->SetRange(range);
    return s;
  }

  // A sensor column in the live group.
  static CDataItem* AddSensorColumn() {
    theDataManager.CreateLiveGroup();
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto* item = new CDataItem(live, DT_SENSOR);
    // The group takes ownership here; the returned pointer is only borrowed and must not be used
    // after theDataManager.RemoveAll.
    live->AddItem(std::unique_ptr<CDataItem>(item));
    return item;
  }
};

struct ConvertCase {
  int type, range;
  unsigned raw;
  double expected;
};

TEST_F(SensorTest, ConvertsByTypeAndRange) {
  // Type 1 maps 0 to 4096 linearly onto -10 to 10. Type 24 falls in straight pieces from 100 at
  // raw 6033 to 90 at 6186 and down to 0 at 7351, and is held at the limits outside: raw 6100
  // gives 100 - 67 * 0.065359477, about 95.62. The slopes must be these nine-digit constants, as
  // the exact 10/153 would differ by about 8e-9, more than the tolerance. Type 14 has a formula
  // that cannot be parsed and reads 0.
  const ConvertCase cases[] = {
      {1, 0, 0, -10.0},        {1, 0, 2048, 0.0},       {1, 0, 4096, 10.0},
      {24, 0, 0, 100.0},       {24, 0, 6000, 100.0},    {24, 0, 6033, 100.0},
      {24, 0, 6100, 100.0 - 67 * 0.065359477},          {24, 0, 6186, 90.0},
      {24, 0, 6200, 90.0 - 14 * 0.069444444},           {24, 0, 7350, 10.0 - 126 * 0.078740157},
      {24, 0, 7351, 0.0},      {24, 0, 8000, 0.0},      {2, 0, 1500000, 1.5},
      {2, 1, 3000000, 3.0},    {40, 0, 25000, 0.025},   {3, 0, 2000, 1.0},
      {5, 0, 32, 3.2},         {14, 0, 5, 0.0},         {14, 0, 6, 0.0},
  };
  for (const ConvertCase& c : cases) {
    auto s = Make(c.type, c.range);
    EXPECT_NEAR(s->Convert(c.raw), c.expected, 1e-9) << "type " << c.type << " raw " << c.raw;
  }
}

TEST_F(SensorTest, ZeroingAndCalibration) {
  // Zeroing at a reading that converts to 3.2.
  auto s = Make(5);
  // The offset is cleared first because the next line feeds a converted reading back in, and that
  // reading must not already be shifted. With 3.2 as the new offset, raw 50 gives 5.0 - 3.2 = 1.8.
  s->SetZeroOffset(0.0);
  s->SetZeroOffset(s->Convert(32));
  EXPECT_DOUBLE_EQ(s->Convert(32), 0.0);
  EXPECT_NEAR(s->Convert(50), 1.8, 1e-12);
  EXPECT_FALSE(s->IsTwoPoint());

  // Two-point calibration, gain 2 and offset 1, on a reading converting to 3.
  auto t = Make(7);
  EXPECT_TRUE(t->IsTwoPoint());  // from the range's calibration kind
  // These steps fix the order of the arithmetic. Raw 30 converts to 3, gain and offset make it 3 *
  // 2 + 1 = 7, zeroing subtracts 1 to give 6, and the scale comes last to give 12. Scaling before
  // zeroing would give 13.
  t->SetCalibration(2.0, 1.0);
  EXPECT_DOUBLE_EQ(t->Convert(30), 7.0);
  t->SetZeroOffset(1.0);
  EXPECT_DOUBLE_EQ(t->Convert(30), 6.0);
  t->SetScale(2.0);  // the conductivity cell constant
  EXPECT_DOUBLE_EQ(t->Convert(30), 12.0);

  // A one-point range clears the flag; the reset forgets everything.
  t->SetRange(1);
  EXPECT_FALSE(t->IsTwoPoint());
  EXPECT_EQ(t->GetZeroOffset(), 0.0);
  EXPECT_EQ(t->GetGain(), 1.0);
  EXPECT_EQ(t->GetOffset(), 0.0);
  EXPECT_DOUBLE_EQ(t->Convert(30), 6.0);  // scale 2 stays
}

TEST_F(SensorTest, TypeChangesResetTheSensor) {
  CDataItem* column = AddSensorColumn();
  auto s = Make(5);
  s->SetDataItem(column);
  s->SetZeroOffset(2.0);
  EXPECT_TRUE(s->SetType(5));  // unchanged: nothing happens
  EXPECT_EQ(s->GetZeroOffset(), 2.0);
  EXPECT_EQ(s->GetDataItem(), column);

  EXPECT_TRUE(s->SetType(4));
  EXPECT_EQ(s->GetZeroOffset(), 0.0);
  EXPECT_EQ(s->GetDataItem(), nullptr);
  EXPECT_TRUE(s->IsTwoPoint());  // the force type's two-point standards

  // The table holds codes 0 to 81, so 82 is the first one past its end. A refused type or range
  // throws and leaves the sensor's current setting in place.
  EXPECT_THROW(s->SetType(82), CInvalidArgException);
  EXPECT_THROW(s->SetType(-1), CInvalidArgException);
  EXPECT_EQ(s->GetType(), 4);
  EXPECT_THROW(s->SetRange(4), CInvalidArgException);
  EXPECT_EQ(s->GetRange(), 0);
}

TEST_F(SensorTest, AccessorsFollowTypeAndRange) {
  auto heart = Make(25);
  EXPECT_EQ(heart->GetDefaultRate(), 1.0f);
  EXPECT_EQ(heart->GetUnit(), "次/分");
  heart->SetRange(1);
  // The row for type 25 gives a rate of 1, which range 0 returns; the 200 for range 1 does not
  // come from the row.
  EXPECT_EQ(heart->GetDefaultRate(), 200.0f);
  EXPECT_EQ(heart->GetRangeMax(), 100.0);
  EXPECT_EQ(heart->GetDecimals(), 1);
  EXPECT_EQ(heart->GetTypeName(), "心率");
  EXPECT_EQ(Make(13)->GetDefaultRate(), 5000.0f);
  EXPECT_EQ(Make(2)->GetInterfaceClass(), 4);
  // Type 2 has interface class 4 and type 5 has class 1.
  EXPECT_EQ(Make(2)->IsSmoothable(), 0);
  EXPECT_EQ(Make(5)->IsSmoothable(), 1);

  // Symbol and description come from the column once one is bound.
  auto s = Make(5);
  EXPECT_EQ(s->GetSymbol(), "X");
  CDataItem* column = AddSensorColumn();
  column->SetSymbol("U1", FALSE);
  s->SetDataItem(column);
  EXPECT_EQ(s->GetSymbol(), "U1");
  EXPECT_EQ(s->GetDefaultSymbol(), "X");
}

// Keeps the code and first parameter of each notice in order of arrival, so a test can check both
// what was sent and how often.
class CountingObserver : public CDataObserver {
 public:
  void OnDataChanged(CDataSubject*, int code, INT_PTR param1, int) override {
    codes.push_back(code);
    params.push_back(param1);
  }
  std::vector<int> codes;
  std::vector<INT_PTR> params;
};

TEST_F(SensorTest, RangeAndChannelChangesReachTheColumn) {
  CDataItem* column = AddSensorColumn();
  auto heart = Make(25);
  heart->SetDataItem(column);
  CountingObserver view;
  column->AddObserver(&view);

  heart->SetRange(1);  // the column takes the new range by DC_BINDSENSOR
  EXPECT_EQ(column->GetSensor(), heart.get());
  EXPECT_EQ(column->GetMax(), 100.0);
  EXPECT_EQ(column->GetUnit(), "%");
  // Comparing the whole vector also proves that the range change sent this observer exactly one
  // notice.
  EXPECT_EQ(view.codes, std::vector<int>{DC_ATTRIBUTES});

  view.codes.clear();
  view.params.clear();
  heart->SetChannel(2);
  EXPECT_EQ(heart->GetChannel(), 2);
  EXPECT_EQ(view.codes, std::vector<int>{DC_ATTRIBUTES});
  EXPECT_EQ(view.params, std::vector<INT_PTR>{DA_NAMES});
  heart->SetChannel(2);  // unchanged: no notice
  EXPECT_EQ(view.codes.size(), 1u);
  // The observer is a local, while the column lives until TearDown, so it has to be detached
  // before it goes out of scope.
  column->RemoveObserver(&view);
}

TEST_F(SensorTest, ConversionsFromTwoThreadsShareOneParser) {
  // The range's parser is created by whichever thread converts first and
  // then used under its lock; the GUI thread zeroes meanwhile.
  auto s = Make(5);
  std::atomic<bool> wrong{false};
  auto convert = [&] {
    for (int i = 0; i < 2000; ++i) {
      const double v = s->Convert(static_cast<unsigned>(i % 100));
      const double plain = (i % 100) / 10.0;
      // The thread cannot know which zero offset applied to its reading, so anything from plain -
      // 5 to plain passes. For raw 99 that is 4.9 to 9.9.
      if (v > plain + 1e-9 || v < plain - 5.0 - 1e-9) wrong = true;
    }
  };
  // Both threads use the sensor and the flag by reference, so they must be joined before the flag
  // is read and the locals go away.
  std::thread a(convert), b(convert);
  for (int i = 0; i < 200; ++i) s->SetZeroOffset(i % 2 ? 5.0 : 0.0);
  a.join();
  b.join();
  EXPECT_FALSE(wrong);
}

// ---------------------------------------------------------------------------
// The document record

std::vector<BYTE> Store(CSensor& s) {
  CArchive ar;
  s.Serialize(ar);
  return ar.GetBuffer();
}

// Appends the low byte first, so 7 becomes 07 00 00 00. The cast to unsigned keeps the shifts well
// defined for negative codes such as -5.
void Append32(std::vector<BYTE>& b, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

void AppendDouble(std::vector<BYTE>& b, double v) {
  BYTE raw[8];
  std::memcpy(raw, &v, 8);
  b.insert(b.end(), raw, raw + 8);
}

// A CDataID written as a new class record followed by its 16 bytes.
void AppendDataId(std::vector<BYTE>& b, const GUID& guid) {
  const BYTE head[] = {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'C', 'D', 'a', 't', 'a', 'I', 'D'};
  b.insert(b.end(), head, head + sizeof head);
  const auto bytes = guid.ToBytes();
  b.insert(b.end(), bytes.begin(), bytes.end());
}

TEST_F(SensorTest, RecordRoundTripKeepsTypeColumnAndRange) {
  CDataItem* column = AddSensorColumn();
  auto s = Make(7);
  s->SetDataItem(column);
  s->SetRange(1);
  // Zeroing has to follow SetRange, which resets the offset to 0; the other way round the record
  // would not hold 0.25.
  s->SetZeroOffset(0.25);
  s->SetCalibration(2.0, 1.0);

  const std::vector<BYTE> bytes = Store(*s);
  std::vector<BYTE> expected;
  Append32(expected, 7);
  AppendDouble(expected, 0.25);
  AppendDataId(expected, column->GetID()->GetGuid());
  Append32(expected, 1);
  EXPECT_EQ(bytes, expected);

  CSensor back;
  CArchive in(bytes.data(), bytes.size());
  // The column is found again by its identity among those in theDataManager, and binding makes it
  // point to the new sensor instead of the old one.
  back.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(back.GetType(), 7);
  EXPECT_EQ(back.GetDataItem(), column);
  EXPECT_EQ(column->GetSensor(), &back);
  EXPECT_EQ(back.GetRange(), 1);
  // Zeroing and calibration start afresh.
  EXPECT_EQ(back.GetZeroOffset(), 0.0);
  EXPECT_EQ(back.GetGain(), 1.0);
  EXPECT_EQ(back.GetOffset(), 0.0);
}

TEST_F(SensorTest, UnboundSensorSavesTheZeroIdentity) {
  auto s = Make(5);
  const std::vector<BYTE> bytes = Store(*s);
  std::vector<BYTE> expected;
  Append32(expected, 5);
  AppendDouble(expected, 0.0);
  AppendDataId(expected, GUID{});
  Append32(expected, 0);
  EXPECT_EQ(bytes, expected);

  AddSensorColumn();  // a column exists, but none has the zero identity
  CSensor back;
  CArchive in(bytes.data(), bytes.size());
  back.Serialize(in);
  EXPECT_EQ(back.GetType(), 5);
  EXPECT_EQ(back.GetDataItem(), nullptr);

  // A sensor of no type writes its type and zero offset only.
  CSensor none;
  std::vector<BYTE> noneExpected;
  Append32(noneExpected, 0);
  AppendDouble(noneExpected, 0.0);
  EXPECT_EQ(Store(none), noneExpected);
}

TEST_F(SensorTest, UnknownTypeCodeReadsAsNoSensorToTheRecordsEnd) {
  CDataItem* column = AddSensorColumn();
  // 82 is the first code past the table. Unlike SetType, reading a record does not throw on such
  // codes.
  for (std::int32_t code : {82, 99, -5, 100000}) {
    std::vector<BYTE> bytes;
    Append32(bytes, code);
    AppendDouble(bytes, 1.5);
    AppendDataId(bytes, column->GetID()->GetGuid());  // even a column that exists
    Append32(bytes, 2);
    // Reading this value back intact shows that the identity and range were consumed even though
    // they were not used; stopping early would misalign the rest of the document.
    Append32(bytes, 0x12345678);  // what the document holds next
    CSensor s;
    CArchive in(bytes.data(), bytes.size());
    s.Serialize(in);
    EXPECT_EQ(s.GetType(), 0) << code;
    EXPECT_EQ(s.GetDataItem(), nullptr) << code;
    EXPECT_EQ(column->GetSensor(), nullptr) << code;
    std::int32_t next = 0;
    in >> next;
    EXPECT_EQ(next, 0x12345678) << code;
  }
}

TEST_F(SensorTest, RecordReadingChecksAndVersions) {
  CDataItem* column = AddSensorColumn();
  // A range outside 0 to 3 is a damaged file.
  std::vector<BYTE> bad;
  Append32(bad, 5);
  AppendDouble(bad, 0.0);
  AppendDataId(bad, column->GetID()->GetGuid());
  Append32(bad, 4);
  CSensor s;
  CArchive in(bad.data(), bad.size());
  EXPECT_THROW(s.Serialize(in), CArchiveException);
  EXPECT_EQ(column->GetSensor(), nullptr);  // nothing half bound
  EXPECT_EQ(s.GetDataItem(), nullptr);

  // Before 4.1.0.2 the record has no range; a missing column leaves the
  // sensor unbound.
  std::vector<BYTE> old;
  Append32(old, 25);
  AppendDouble(old, 0.0);
  // A fresh identity matches no column, which is accepted and leaves the sensor unbound.
  AppendDataId(old, NewGuid());
  Append32(old, 0x12345678);
  CSensor o;
  CArchive oldIn(old.data(), old.size());
  // The version must be set before reading, or the reader would take the following 0x12345678 for
  // the range and reject it.
  oldIn.SetFileVersion(0x01000104);
  o.Serialize(oldIn);
  EXPECT_EQ(o.GetType(), 25);
  EXPECT_EQ(o.GetRange(), 0);
  EXPECT_EQ(o.GetDataItem(), nullptr);
  std::int32_t next = 0;
  oldIn >> next;
  EXPECT_EQ(next, 0x12345678);

  // A truncated record fails with the archive error.
  std::vector<BYTE> cut(bad.begin(), bad.begin() + 10);
  CSensor c;
  CArchive cutIn(cut.data(), cut.size());
  EXPECT_THROW(c.Serialize(cutIn), CArchiveException);
}

TEST_F(SensorTest, SensorIsCreatableByName) {
  const CRuntimeClass* cls = FindRuntimeClass("CSensor");
  ASSERT_NE(cls, nullptr);
  // CreateObject returns a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<CObject> obj(cls->CreateObject());
  EXPECT_NE(dynamic_cast<CSensor*>(obj.get()), nullptr);
  EXPECT_EQ(cls->m_wSchema, 1);
}

}  // namespace
