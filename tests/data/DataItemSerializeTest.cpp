#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "base/DocVersions.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "support/TextBounds.h"

using namespace datatest;

namespace {

using datatest::M;

// The column body up to and including the font face, as the golden files
// share it: identity, type, symbol, description, unit, locked, decimals,
// colour, background.
const char kIdentity[] = "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f";

void SetIdentity(CDataItem& item) {
  const BYTE bytes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  item.GetID()->SetGuid(GUID::FromBytes(bytes));
}

std::vector<BYTE> Store(CDataItem& item) {
  CArchive ar;
  item.Serialize(ar);
  return ar.GetBuffer();
}

std::unique_ptr<CDataItem> Load(const std::vector<BYTE>& bytes, DWORD version = kDocVersionCurrent) {
  auto item = std::make_unique<CDataItem>();
  CArchive ar(bytes.data(), bytes.size());
  ar.SetFileVersion(version);
  item->Serialize(ar);
  EXPECT_EQ(ar.Remaining(), 0u);
  return item;
}

class DataItemSerialize : public DataTest {
 protected:
  // A number column with every field away from its default.
  CDataItem* NumberColumn() {
    CDataItem* item = new CDataItem(&m_group, DT_NUMBER);
    m_group.AddItem(std::unique_ptr<CDataItem>(item));
    SetIdentity(*item);
    item->SetSymbol("t", FALSE);
    item->SetDescription("数据");
    item->SetUnit("s");
    item->SetLocked(TRUE);
    item->SetDecimals(3);
    item->SetColor(RGB(0, 0, 255));
    item->SetBackColor(0xFFFFFF);
    item->SetPointStyle(4, 5);
    item->SetValueRange(-1.0, 100.0);
    item->SetOrigin(3);
    for (double v : {1.0, M, -2.5}) item->AppendValue(v);
    return item;
  }
  CDataGroup m_group;
};

const char kNumberGolden[] =
    // identity
    "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"
    "00000000"            // type 0
    "01 74"               // symbol "t"
    "04 cafd bedd"        // description "数据" in CP936
    "01 73"               // unit "s"
    "01000000"            // locked
    "03000000"            // decimals
    "0000ff00"            // colour: blue
    "ffffff00"            // background
    "04 cbce cce5"        // font face "宋体"
    "0c000000"            // font size 12
    "01000000"            // bold
    "04000000"            // point style
    "05000000"            // point size
    "0000000000005940"    // maximum 100 (before the minimum)
    "000000000000f0bf"    // minimum -1
    "00"                  // expression text
    "00000000"            // expression kind
    "00"                  // reserved text
    "03000000"            // origin
    "0300"                // three values
    "000000000000f03f"    // 1
    "a0c8eb85f3cce17f"    // missing: 1e308
    "00000000000004c0";   // -2.5

}  // namespace

TEST_F(DataItemSerialize, NumberColumnGoldenBytesAndRoundTrip) {
  CDataItem* item = NumberColumn();
  const std::vector<BYTE> bytes = Store(*item);
  EXPECT_EQ(bytes, Hex(kNumberGolden));

  auto loaded = Load(bytes);
  EXPECT_EQ(loaded->GetID()->GetGuid(), item->GetID()->GetGuid());
  EXPECT_EQ(loaded->GetType(), DT_NUMBER);
  EXPECT_EQ(loaded->GetSymbol(), "t");
  EXPECT_EQ(loaded->GetDescription(), "数据");
  EXPECT_EQ(loaded->GetUnit(), "s");
  EXPECT_TRUE(loaded->IsLocked());
  EXPECT_EQ(loaded->GetDecimals(), 3);
  EXPECT_EQ(loaded->GetColor(), RGB(0, 0, 255));
  EXPECT_EQ(loaded->GetFontFace(), "宋体");
  EXPECT_EQ(loaded->GetPointStyle(), 4);
  EXPECT_EQ(loaded->GetMax(), 100.0);
  EXPECT_EQ(loaded->GetMin(), -1.0);
  EXPECT_EQ(loaded->GetOrigin(), 3);
  EXPECT_EQ(loaded->GetCount(), 3);
  EXPECT_EQ(loaded->GetValue(0), 1.0);
  EXPECT_EQ(loaded->GetValue(1), M);
  EXPECT_EQ(loaded->GetValue(2), -2.5);
  EXPECT_EQ(Store(*loaded), bytes);
}

TEST_F(DataItemSerialize, TextColumnGoldenBytesAndRoundTrip) {
  CDataItem* item = new CDataItem(&m_group, DT_TEXT);
  m_group.AddItem(std::unique_ptr<CDataItem>(item));
  SetIdentity(*item);
  item->SetSymbol("n", FALSE);
  item->SetDescription("名");
  item->SetColor(RGB(255, 0, 0));
  item->SetPointStyle(2, 5);
  CDataType* type = item->GetDataType();
  type->SetTextAt(item, 0, "a");
  type->SetTextAt(item, 2, "中文");
  type->SetTextAt(item, 3, "");  // an empty cell is not saved

  const std::vector<BYTE> bytes = Store(*item);
  const std::string golden = std::string(kIdentity) +
      "01000000"            // type 1
      "01 6e"               // symbol "n"
      "02 c3fb"             // description "名"
      "00"                  // unit
      "00000000"            // locked (set by nothing for text)
      "ffffffff"            // decimals: automatic
      "ff000000"            // colour: red
      "ffffff00"
      "04 cbce cce5"
      "0c000000 01000000 02000000 05000000"
      "0000000000005940 0000000000000000"
      "00 00000000 00 00000000"
      // texts: index and string pairs, ended by -1
      "00000000 01 61"
      "02000000 04 d6d0 cec4"
      "ffffffff";
  EXPECT_EQ(bytes, Hex(golden));

  auto loaded = Load(bytes);
  EXPECT_EQ(loaded->GetType(), DT_TEXT);
  ASSERT_EQ(loaded->GetCount(), 3);  // the empty last cell is not kept
  std::string text;
  loaded->GetText(0, text);
  EXPECT_EQ(text, "a");
  loaded->GetText(1, text);
  EXPECT_EQ(text, "");
  loaded->GetText(2, text);
  EXPECT_EQ(text, "中文");
  EXPECT_EQ(loaded->GetValue(1), M);
}

TEST_F(DataItemSerialize, TextColumnWithTwoCellsLoadsFourSlots) {
  CDataItem* item = new CDataItem(&m_group, DT_TEXT);
  m_group.AddItem(std::unique_ptr<CDataItem>(item));
  item->GetDataType()->SetTextAt(item, 0, "x");
  item->GetDataType()->SetTextAt(item, 3, "y");
  CRecordingObserver view;
  auto loaded = std::make_unique<CDataItem>();
  loaded->AddObserver(&view);
  const std::vector<BYTE> bytes = Store(*item);
  CArchive ar(bytes.data(), bytes.size());
  loaded->Serialize(ar);
  EXPECT_EQ(loaded->GetCount(), 4);
  EXPECT_EQ(loaded->GetValue(1), M);
  EXPECT_EQ(loaded->GetValue(2), M);
  // The cells go in quietly; only the type change is announced.
  for (const TEvent& e : view.m_events) EXPECT_NE(e.code, DC_VALUES);
}

// A text column read from a file holds the cells it read, not a slot per
// row up to the last one: a few bytes naming row 40000 must not cost
// 40001 value slots and text cells.
TEST_F(DataItemSerialize, TextColumnHoldsOnlyTheCellsItRead) {
  CDataItem empty(&m_group, DT_TEXT);
  std::vector<BYTE> bytes = Store(empty);
  ASSERT_EQ(Hex("ffffffff"), std::vector<BYTE>(bytes.end() - 4, bytes.end()));
  bytes.resize(bytes.size() - 4);  // the cells' end mark
  const std::vector<BYTE> records = Hex(
      "409c0000 04 6c617374"     // row 40000 "last"
      "07000000 03 322e35"       // row 7 "2.5"
      "419c0000 01 78"           // row 40001: beyond the rows, skipped
      "03000000 01 71"           // row 3 "q", then emptied again
      "03000000 00"
      "07000000 01 38"           // row 7 again: "8" replaces "2.5"
      "ffffffff");
  bytes.insert(bytes.end(), records.begin(), records.end());

  auto loaded = Load(bytes);
  ASSERT_EQ(loaded->GetCount(), 40001);
  EXPECT_EQ(loaded->GetHeldSlotCount(), 2u);
  std::string text;
  loaded->GetText(40000, text);
  EXPECT_EQ(text, "last");
  loaded->GetText(7, text);
  EXPECT_EQ(text, "8");
  loaded->GetText(3, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(loaded->GetValue(7), 8.0);
  EXPECT_EQ(loaded->GetValue(40000), M);  // "last" is no number
  EXPECT_EQ(loaded->GetValue(39999), M);
  double lo = 0, hi = 0;
  EXPECT_TRUE(loaded->GetMinMax(lo, hi));
  EXPECT_EQ(lo, 8.0);
  EXPECT_EQ(hi, 8.0);
  EXPECT_FALSE(loaded->GetMinMax(lo, hi, 8, 39999));
  EXPECT_EQ(loaded->GetValidCount(), 0);

  // Saved again it writes what a column holding every slot writes: the
  // cells that are not empty, in row order.
  std::vector<BYTE> expected(bytes.begin(), bytes.end() - static_cast<long>(records.size()));
  const std::vector<BYTE> cells = Hex("07000000 01 38  409c0000 04 6c617374  ffffffff");
  expected.insert(expected.end(), cells.begin(), cells.end());
  const std::vector<BYTE> saved = Store(*loaded);
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(Load(saved)->GetHeldSlotCount(), 2u);

  // An edit gives the column its slots and works as on any text column.
  loaded->GetDataType()->SetTextAt(loaded.get(), 1, "1.5");
  EXPECT_EQ(loaded->GetHeldSlotCount(), 40001u);
  loaded->GetText(40000, text);
  EXPECT_EQ(text, "last");
  EXPECT_EQ(loaded->GetValue(1), 1.5);
  EXPECT_EQ(loaded->GetValue(7), 8.0);
  loaded->GetDataType()->DeleteValues(loaded.get(), 0, 1);
  loaded->GetText(6, text);
  EXPECT_EQ(text, "8");
  EXPECT_EQ(loaded->GetCount(), 40000);
}

TEST_F(DataItemSerialize, OriginIsReadOnlyFromVersion4100) {
  std::vector<BYTE> bytes = Hex(kNumberGolden);
  // The same column as an older program wrote it: no origin field.
  const std::size_t valuesAt = bytes.size() - (2 + 3 * 8);
  bytes.erase(bytes.begin() + valuesAt - 4, bytes.begin() + valuesAt);
  auto loaded = Load(bytes, 0x00000003);  // 3.0.0.0
  EXPECT_EQ(loaded->GetOrigin(), 0);
  EXPECT_EQ(loaded->GetValue(2), -2.5);

  auto current = Load(Hex(kNumberGolden), 0x00000104);  // 4.1.0.0 reads it
  EXPECT_EQ(current->GetOrigin(), 3);
}

TEST_F(DataItemSerialize, LoadingSetsTheTypeAgain) {
  CDataItem* item = NumberColumn();
  TDataItemTestAccess::SetTypeCode(*item, DT_TIME);  // stored as a time column
  item->SetDecimals(5);
  auto loaded = Load(Store(*item));
  EXPECT_EQ(loaded->GetType(), DT_TIME);
  EXPECT_EQ(loaded->GetDecimals(), m_timeSettings.m_nDecimals);
  EXPECT_EQ(loaded->GetMax(), m_timeSettings.m_dSpan);
  EXPECT_TRUE(loaded->IsLocked());
}

TEST_F(DataItemSerialize, EnglishInterfaceReplacesTheDefaultFont) {
  CDataItem* item = NumberColumn();
  const std::vector<BYTE> bytes = Store(*item);
  theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  auto loaded = Load(bytes);
  EXPECT_EQ(loaded->GetFontFace(), "Microsoft Sans Serif");
  EXPECT_EQ(loaded->GetFontSize(), -11);
}

TEST_F(DataItemSerialize, BadFieldsFailWithTheArchiveError) {
  const std::vector<BYTE> good = Hex(kNumberGolden);
  const std::size_t typeAt = 16, decimalsAt = 16 + 4 + 2 + 5 + 2 + 4;
  auto patched = [&](std::size_t at, std::int32_t v) {
    std::vector<BYTE> b = good;
    if (b.size() < at + 4) return b;
    const BYTE le[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8),
                        static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    std::copy(std::begin(le), std::end(le), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  std::vector<BYTE> tooMany = good;
  tooMany[tooMany.size() - 26] = 4;  // four values announced, three present
  struct Row { const char* what; std::vector<BYTE> bytes; };
  const Row rows[] = {
      {"type 5", patched(typeAt, 5)},
      {"type -1", patched(typeAt, -1)},
      {"decimals 16", patched(decimalsAt, 16)},
      {"decimals -2", patched(decimalsAt, -2)},
      {"value count beyond the data", tooMany},
      {"cut short", std::vector<BYTE>(good.begin(), good.begin() + 40)},
  };
  for (const Row& r : rows) {
    auto item = std::make_unique<CDataItem>();
    CArchive ar(r.bytes.data(), r.bytes.size());
    EXPECT_THROW(item->Serialize(ar), CArchiveException) << r.what;
  }
  // Decimals at the ends of the accepted range load.
  for (std::int32_t d : {-1, 15}) {
    auto loaded = Load(patched(decimalsAt, d));
    EXPECT_EQ(loaded->GetDecimals(), d);
  }
}

// Whatever decimals a column was given (a setter, a sensor type's range), its
// saved document opens again and the column shows its values as before.
TEST_F(DataItemSerialize, SavedDecimalsAlwaysLoadAgain) {
  const struct { int given; int saved; } rows[] = {{20, 15}, {16, 15}, {-3, -1}, {6, 6}, {-1, -1}};
  for (const auto& r : rows) {
    CDataItem* item = NumberColumn();
    item->SetDecimals(r.given);
    std::string shown;
    item->GetText(0, shown);
    auto loaded = Load(Store(*item));
    EXPECT_EQ(loaded->GetDecimals(), r.saved) << r.given;
    std::string reloaded;
    loaded->GetText(0, reloaded);
    EXPECT_EQ(reloaded, shown) << r.given;
  }
}

namespace {

// A file of `prefix` followed by zeros up to `size` bytes, made as it is
// read; it counts the bytes taken.
class CZeroPaddedSource : public CArchive::ISource {
 public:
  CZeroPaddedSource(std::vector<BYTE> prefix, std::uint64_t size)
      : m_prefix(std::move(prefix)), m_nSize(size) {}
  std::size_t ReadSome(void* out, std::size_t size) override {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_nSize - m_nTaken));
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t at = m_nTaken + i;
      static_cast<BYTE*>(out)[i] = at < m_prefix.size() ? m_prefix[static_cast<std::size_t>(at)] : 0;
    }
    m_nTaken += n;
    return n;
  }
  std::uint64_t m_nTaken = 0;

 private:
  std::vector<BYTE> m_prefix;
  std::uint64_t m_nSize;
};

// The number column's bytes up to its values count, then `count` as a
// long count.
std::vector<BYTE> WithValuesCount(std::uint32_t count) {
  std::vector<BYTE> b = Hex(kNumberGolden);
  b.resize(b.size() - 26);  // the count word and three values
  const BYTE tail[6] = {0xFF, 0xFF, static_cast<BYTE>(count), static_cast<BYTE>(count >> 8),
                        static_cast<BYTE>(count >> 16), static_cast<BYTE>(count >> 24)};
  b.insert(b.end(), std::begin(tail), std::end(tail));
  return b;
}

}  // namespace

// A values count the file's bytes could hold but no column sensibly has is
// refused before its values are read or room is made for them, and the
// refusal names the field, the column and where it stands.
TEST_F(DataItemSerialize, AValuesCountPastWhatAColumnHoldsIsRefusedBeforeItsValues) {
  const std::vector<BYTE> prefix = WithValuesCount(268000000u);
  CZeroPaddedSource source(prefix, 2200000000ull);
  CArchive ar(source, static_cast<std::size_t>(2200000000ull));
  auto item = std::make_unique<CDataItem>();
  try {
    item->Serialize(ar);
    ADD_FAILURE() << "no archive error";
  } catch (const CArchiveException& e) {
    const std::string what = e.what();
    EXPECT_EQ(e.m_cause, CArchiveException::badValue);
    for (const char* part : {"value out of range", "values count", "\"t\"", "268000000"})
      EXPECT_NE(what.find(part), std::string::npos) << what;
    EXPECT_NE(what.find("offset " + std::to_string(prefix.size() - 6)), std::string::npos) << what;
  }
  EXPECT_LT(source.m_nTaken, 1u << 20);
}

// More rows than a recording takes still open whole: the row limit is no
// load check.
TEST_F(DataItemSerialize, AColumnOfAHundredThousandValuesLoadsWhole) {
  std::vector<BYTE> bytes = WithValuesCount(100000u);
  for (int i = 0; i < 100000; ++i) {
    const double v = 0.5 * i;
    BYTE le[8];
    std::memcpy(le, &v, 8);
    bytes.insert(bytes.end(), std::begin(le), std::end(le));
  }
  auto loaded = Load(bytes);
  ASSERT_EQ(loaded->GetCount(), 100000);
  EXPECT_EQ(loaded->GetValue(99999), 0.5 * 99999);
  EXPECT_EQ(Store(*loaded), bytes);
}

namespace {

// The six texts of a column in the order they are stored.
enum TextField { kSymbolText, kDescriptionText, kUnitText, kFontFaceText, kFormulaText, kReservedText };

// A number column without values whose six texts are the given stored
// bytes; `offsets` gets where each text's length begins.
std::vector<BYTE> ColumnWithTexts(const std::array<std::string, 6>& texts, std::array<std::size_t, 6>* offsets) {
  CArchive ar;
  const std::vector<BYTE> id = Hex(kIdentity);
  ar.Write(id.data(), id.size());
  auto text = [&](TextField field) {
    (*offsets)[field] = ar.GetPosition();
    ar.WriteStringBytes(texts[field]);
  };
  ar << std::int32_t{0};  // number
  text(kSymbolText);
  text(kDescriptionText);
  text(kUnitText);
  ar << std::int32_t{1} << std::int32_t{3} << std::uint32_t{0xFF0000} << std::uint32_t{0xFFFFFF};
  text(kFontFaceText);
  ar << std::int32_t{12} << std::int32_t{1} << std::int32_t{4} << std::int32_t{5} << 100.0 << -1.0;
  text(kFormulaText);
  ar << std::int32_t{0};
  text(kReservedText);
  ar << std::int32_t{0};  // origin
  ar.WriteCount(0);
  return ar.GetBuffer();
}

std::string LoadedText(const CDataItem& item, TextField field) {
  switch (field) {
    case kSymbolText: return item.GetSymbol();
    case kDescriptionText: return item.GetDescription();
    case kUnitText: return item.GetUnit();
    case kFontFaceText: return item.GetFontFace();
    case kFormulaText: return item.GetExpression();
    case kReservedText: return item.GetReserved();
  }
  return {};
}

}  // namespace

// Each text of a column has the bound its use allows, in stored bytes: a
// text at its bound loads, one byte more is refused naming the text and
// where its length stands, and a length of 2^31 in a file of a few dozen
// bytes is refused by that bound, not by the end of the file, so nothing
// the length asks for is made or read.
TEST_F(DataItemSerialize, EachTextHasItsOwnBound) {
  const std::array<std::string, 6> plain = {"t", "d", "s", "face", "", ""};
  const struct {
    TextField field;
    std::size_t bound;
    const char* name;
  } rows[] = {
      // The property page takes 50 characters; a sensor's symbol comes
      // from a sensor-type file field of up to 2047 bytes, and a suffix
      // may be added to make it unique.
      {kSymbolText, 4096, "column symbol"},
      // 32 characters in the page; program texts name columns as well,
      // from string files whose lines hold up to 16384 bytes.
      {kDescriptionText, 32768, "description of column \"t\""},
      {kUnitText, 4096, "unit of column \"t\""},
      // The names of the system's fonts have no fixed length.
      {kFontFaceText, 4096, "font face of column \"t\""},
      // 10,000 characters typed, then grown by renamed sources: 2,500
      // quoted names of up to 6 KiB each.
      {kFormulaText, 16u << 20, "formula of column \"t\""},
      // Kept as read, never set.
      {kReservedText, 65536, "reserved text of column \"t\""},
  };
  for (const auto& r : rows) {
    std::array<std::size_t, 6> at{};
    std::array<std::string, 6> texts = plain;
    texts[r.field] = std::string(r.bound, 'x');
    {
      std::unique_ptr<CDataItem> loaded = Load(ColumnWithTexts(texts, &at));
      EXPECT_EQ(LoadedText(*loaded, r.field), texts[r.field]) << r.name;
    }

    texts[r.field] += 'x';
    const std::vector<BYTE> longer = ColumnWithTexts(texts, &at);
    const std::vector<BYTE> prefix(longer.begin(), longer.begin() + static_cast<std::ptrdiff_t>(at[r.field]));
    std::vector<BYTE> huge = prefix;  // 2^31 bytes announced, a few present
    for (BYTE b : {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x78, 0x78, 0x78}) huge.push_back(b);
    const struct {
      const std::vector<BYTE>& bytes;
      std::size_t length;
    } refused[] = {{longer, r.bound + 1}, {huge, 1u << 31}};
    for (const auto& c : refused) {
      auto item = std::make_unique<CDataItem>();
      CArchive ar(c.bytes.data(), c.bytes.size());
      try {
        item->Serialize(ar);
        ADD_FAILURE() << r.name << " of " << c.length << " bytes: no refusal";
      } catch (const CArchiveException& e) {
        const std::string what = e.what();
        EXPECT_EQ(e.m_cause, CArchiveException::badValue) << what;
        EXPECT_EQ(what, "value out of range: " + std::string(r.name) + " length " + std::to_string(c.length) +
                            " at offset " + std::to_string(at[r.field]) + " (at most " +
                            std::to_string(r.bound) + ")");
      }
    }
  }
}

// A text cell holds what the table, the hand-entry line or code gives it,
// and none of them caps it below a megabyte: a cell of 1 MiB loads, into an
// empty column or one that holds rows already, and a longer one (or a
// length of 2^31 in a short file) is refused naming the row and the column.
TEST_F(DataItemSerialize, ATextCellIsReadWithinItsBound) {
  const std::size_t cellBound = 1u << 20;
  CDataItem empty(&m_group, DT_TEXT);
  empty.SetSymbol("note", FALSE);
  std::vector<BYTE> head = Store(empty);
  head.resize(head.size() - 4);  // the cells' end mark
  textbounds::ExpectTextBound(
      "text of row 3 of column \"note\"", cellBound,
      [&](const std::string& text, std::size_t* at) {
        CArchive ar;
        ar.Write(head.data(), head.size());
        ar << std::int32_t{3};
        *at = ar.GetPosition();
        ar.WriteStringBytes(text);
        ar << std::int32_t{-1};
        return ar.GetBuffer();
      },
      [&](const std::vector<BYTE>& bytes) {
        std::unique_ptr<CDataItem> loaded = Load(bytes);
        std::string text;
        loaded->GetText(3, text);
        return text;
      });

  // A column that holds rows takes the cells in one by one.
  textbounds::ExpectTextBound(
      "text of row 1 of column \"note\"", cellBound,
      [](const std::string& text, std::size_t* at) {
        CArchive ar;
        ar << std::int32_t{1};
        *at = ar.GetPosition();
        ar.WriteStringBytes(text);
        ar << std::int32_t{-1};
        return ar.GetBuffer();
      },
      [&](const std::vector<BYTE>& bytes) {
        CDataItem held(&m_group, DT_TEXT);
        held.SetSymbol("note", FALSE);
        held.GetDataType()->SetTextAt(&held, 0, "a");
        CArchive ar(bytes.data(), bytes.size());
        held.GetDataType()->Serialize(&held, ar);
        EXPECT_EQ(ar.Remaining(), 0u);
        std::string text;
        held.GetText(1, text);
        return text;
      });
}
