/*
 * Checks the colour name tables and the allocators that give columns their colour and point style.
 * The slots in use are state shared by the columns and the direct calls: an allocation takes the
 * first free slot in order, and removing a column or changing its style frees the old one. The
 * expected values therefore follow from the exact order of the calls before them. When no slot is
 * free, the allocators fall back to the first one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/StyleSlots.h"
#include "base/ColorNames.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "platform/afx/Archive.h"

using namespace datatest;

TEST(ColorNames, TablesHoldTheirRowsAndEndMarkers) {
  EXPECT_STREQ(g_colorNames[0].name, "黑色");
  EXPECT_EQ(g_colorNames[1].color, RGB(0, 0, 255));
  EXPECT_EQ(g_colorNames[12].color, RGB(0, 255, 255));
  EXPECT_TRUE(IsColorListEnd(g_colorNames[13]));
  EXPECT_STREQ(g_colorNames[14].name, "");

  int listed = 0;
  for (const TColorName& row : g_colorNamesEx) {
    if (IsColorListEnd(row)) break;
    ++listed;
  }
  EXPECT_EQ(listed, 16);
  EXPECT_EQ(g_colorNamesEx[11].color, RGB(192, 192, 192));
  // Byte 15 must be zero in the rows after the end marker too, which limits a name to 15 bytes and
  // keeps it terminated.
  for (const TColorName& row : g_colorNamesEx) EXPECT_EQ(row.name[15], '\0');
}

TEST(ColorNames, TranslationOnlyForTheEnglishInterface) {
  // Translation overwrites the global table in place, so a copy is kept to put the names back for
  // the tests that follow.
  const std::vector<TColorName> saved(std::begin(g_colorNamesEx), std::end(g_colorNamesEx));
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
  TranslateColorNames();
  EXPECT_STREQ(g_colorNamesEx[8].name, "绿色");

  theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  TranslateColorNames();
  EXPECT_STREQ(g_colorNamesEx[0].name, "White");
  EXPECT_STREQ(g_colorNamesEx[8].name, "Green");
  EXPECT_STREQ(g_colorNamesEx[13].name, "Green");
  EXPECT_STREQ(g_colorNamesEx[11].name, "Ilver");
  EXPECT_STREQ(g_colorNamesEx[9].name, "Mallard Blue");
  EXPECT_STREQ(g_colorNamesEx[16].name, "-");
  EXPECT_EQ(g_colorNamesEx[9].color, RGB(0, 128, 128));
  // The bytes behind the shorter English names must be zero, with nothing left of the name that
  // was there before.
  for (const TColorName& row : g_colorNamesEx)
    for (std::size_t i = std::strlen(row.name); i < sizeof row.name; ++i) EXPECT_EQ(row.name[i], '\0');

  std::copy(saved.begin(), saved.end(), g_colorNamesEx);
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
}

class StyleSlots : public DataTest {};

TEST_F(StyleSlots, ColoursRotateInTableOrderWithBlackAtTheEnd) {
  std::vector<COLORREF> got;
  for (int i = 0; i < 16; ++i) got.push_back(AllocColorSlot());
  std::vector<COLORREF> want;
  for (int i = 0; i < 13; ++i) want.push_back(g_colorNames[i].color);
  want.insert(want.end(), {0, 0, 0});  // rows 13 and 14, then all in use: row 0
  EXPECT_EQ(got, want);

  ResetStyleSlots();
  AllocColorSlot();
  AllocColorSlot();
  // Rows 0 and 1 are taken; freeing blue makes row 1 the first free row again, so blue comes next
  // and row 2, red, after it.
  SetColorSlotUsed(RGB(0, 0, 255), FALSE);
  EXPECT_EQ(AllocColorSlot(), RGB(0, 0, 255));
  SetColorSlotUsed(RGB(1, 2, 3), FALSE);  // not in the table: nothing
  EXPECT_EQ(AllocColorSlot(), RGB(255, 0, 0));
}

TEST_F(StyleSlots, PointStylesRunFromTwoToSixteen) {
  std::vector<int> got;
  // Fifteen styles exist, 2 to 16, so the sixteenth call finds none free and returns 2 again.
  for (int i = 0; i < 16; ++i) got.push_back(AllocMarkerSlot());
  std::vector<int> want;
  for (int s = 2; s <= 16; ++s) want.push_back(s);
  want.push_back(2);
  EXPECT_EQ(got, want);
  SetMarkerSlotUsed(7, FALSE);
  SetMarkerSlotUsed(9, FALSE);
  EXPECT_EQ(AllocMarkerSlot(), 7);
  EXPECT_EQ(AllocMarkerSlot(), 9);
  // 0 and 17 lie outside the range and free nothing; with 7 and 9 taken again, the call falls back
  // to 2.
  SetMarkerSlotUsed(0, FALSE);
  SetMarkerSlotUsed(17, FALSE);
  EXPECT_EQ(AllocMarkerSlot(), 2);
}

TEST_F(StyleSlots, ColumnsTakeAndGiveBackTheirSlots) {
  CDataGroup group;
  // Constructing the column takes the slots; the group then owns it, so the returned pointer is
  // valid only until the column is removed.
  auto add = [&] {
    CDataItem* item = new CDataItem(&group);
    group.AddItem(std::unique_ptr<CDataItem>(item));
    return item;
  };
  CDataItem* a = add();
  CDataItem* b = add();
  CDataItem* c = add();
  EXPECT_EQ(a->GetColor(), g_colorNames[0].color);
  EXPECT_EQ(b->GetColor(), g_colorNames[1].color);
  EXPECT_EQ(c->GetColor(), g_colorNames[2].color);
  EXPECT_EQ((std::vector<int>{a->GetPointStyle(), b->GetPointStyle(), c->GetPointStyle()}),
            (std::vector<int>{2, 3, 4}));

  group.RemoveItem(b, FALSE);  // its colour and style come free
  CDataItem* d = add();
  EXPECT_EQ(d->GetColor(), g_colorNames[1].color);
  EXPECT_EQ(d->GetPointStyle(), 3);

  // c held row 2 and style 4. Both setters release the old slot and take the new one, so e
  // receives exactly that pair, and later columns must step over row 5.
  c->SetColor(g_colorNames[5].color);   // row 2 free, row 5 taken
  c->SetPointStyle(10, 5);
  CDataItem* e = add();
  EXPECT_EQ(e->GetColor(), g_colorNames[2].color);
  EXPECT_EQ(e->GetPointStyle(), 4);
  CDataItem* f = add();
  EXPECT_EQ(f->GetColor(), g_colorNames[3].color);
  CDataItem* g = add();
  EXPECT_EQ(g->GetColor(), g_colorNames[4].color);
  CDataItem* h = add();
  EXPECT_EQ(h->GetColor(), g_colorNames[6].color);  // row 5 is c's
}

// A loaded column keeps the colour and style of the file; they count as
// used, and the ones its construction took are free again.
TEST_F(StyleSlots, LoadedColumnsHoldTheColourOfTheFile) {
  CDataGroup group;
  CDataItem* saved = new CDataItem(&group);
  group.AddItem(std::unique_ptr<CDataItem>(saved));
  saved->SetColor(g_colorNames[4].color);
  saved->SetPointStyle(8, 5);
  CArchive out;
  saved->Serialize(out);
  const std::vector<BYTE> bytes = out.GetBuffer();
  // Removing the column and resetting the slots leaves nothing in use, so the slots found taken
  // below belong to the loaded column alone.
  group.RemoveAll(FALSE);
  ResetStyleSlots();

  // Construction takes row 0 and style 2 first; reading the archive has to exchange them for row 4
  // and style 8.
  auto loaded = std::make_unique<CDataItem>();
  CArchive in(bytes.data(), bytes.size());
  loaded->Serialize(in);
  EXPECT_EQ(loaded->GetColor(), g_colorNames[4].color);
  EXPECT_EQ(loaded->GetPointStyle(), 8);

  // Row 0 is handed out again, and row 4 is stepped over because the loaded column holds it.
  std::vector<COLORREF> next;
  for (int i = 0; i < 5; ++i) next.push_back(AllocColorSlot());
  EXPECT_EQ(next, (std::vector<COLORREF>{g_colorNames[0].color, g_colorNames[1].color,
                                         g_colorNames[2].color, g_colorNames[3].color,
                                         g_colorNames[5].color}));
  std::vector<int> styles;
  // Seven calls run from 2 to 9 with 8 left out, the style read from the archive.
  for (int i = 0; i < 7; ++i) styles.push_back(AllocMarkerSlot());
  EXPECT_EQ(styles, (std::vector<int>{2, 3, 4, 5, 6, 7, 9}));
}
