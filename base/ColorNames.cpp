/*
 * Defines both colour tables with Chinese names and can replace the second table's names with
 * English ones. The replacement overwrites the rows in place, so nothing here brings the Chinese
 * names back.
 */
#include "base/ColorNames.h"

#include <cstring>

#include "base/StringTable.h"

// The two tables are ordered differently: blue is row 1 here but row 3 in g_colorNamesEx, so an
// index into one does not fit the other.
TColorName g_colorNames[COLOR_NAME_COUNT] = {
    {RGB(0, 0, 0), "黑色"},
    {RGB(0, 0, 255), "蓝色"},
    {RGB(255, 0, 0), "红色"},
    {RGB(128, 0, 0), "栗色"},
    {RGB(128, 128, 0), "橄榄色"},
    {RGB(0, 0, 128), "藏青色"},
    {RGB(128, 0, 128), "紫红色"},
    {RGB(0, 128, 0), "绿色"},
    {RGB(0, 128, 128), "凫蓝色"},
    {RGB(255, 0, 255), "深紫红色"},
    {RGB(128, 128, 128), "灰色"},
    {RGB(0, 255, 0), "绿色"},
    {RGB(0, 255, 255), "浅绿色"},
    {RGB(0, 0, 0), "-"},
    {RGB(0, 0, 0), ""},
};

TColorName g_colorNamesEx[COLOR_NAME_EX_COUNT] = {
    {RGB(255, 255, 255), "白色"},
    {RGB(0, 0, 0), "黑色"},
    {RGB(128, 0, 0), "栗色"},
    {RGB(0, 0, 255), "蓝色"},
    {RGB(255, 0, 0), "红色"},
    {RGB(128, 128, 0), "橄榄色"},
    {RGB(0, 0, 128), "藏青色"},
    {RGB(128, 0, 128), "紫红色"},
    {RGB(0, 128, 0), "绿色"},
    {RGB(0, 128, 128), "凫蓝色"},
    {RGB(255, 0, 255), "深紫红色"},
    {RGB(192, 192, 192), "银色"},
    {RGB(128, 128, 128), "灰色"},
    {RGB(0, 255, 0), "绿色"},
    {RGB(255, 255, 0), "黄色"},
    {RGB(0, 255, 255), "浅绿色"},
    {RGB(0, 0, 0), "-"},
};

void TranslateColorNames() {
  if (!IsInterfaceEnglish()) return;
  // "Ilver" is the name this table has always shown for silver; kept.
  static const char* const kEnglish[COLOR_NAME_EX_COUNT - 1] = {
      "White", "Black", "Maroon", "Blue",  "Red",   "Olive", "Navy",   "Amaranth",
      "Green", "Mallard Blue", "Claret", "Ilver", "Gray", "Green", "Yellow", "Aqua"};
  // Names are matched by index, so a reordered table needs kEnglish reordered too. Stopping one
  // row early keeps the "-" end marker.
  for (int i = 0; i < COLOR_NAME_EX_COUNT - 1; ++i) {
    char* field = g_colorNamesEx[i].name;
    std::memset(field, 0, sizeof g_colorNamesEx[i].name);
    // "Mallard Blue" fills 12 of the 16 bytes, and the other four stay zero.
    std::strncpy(field, kEnglish[i], sizeof g_colorNamesEx[i].name - 1);
  }
}
