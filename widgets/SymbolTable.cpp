/*
 * Flattens a table of code page ranges into one list of character codes, which the symbol grid
 * addresses by row and column. The constructor fills the list and the ranges' start indexes
 * together, so looking up a cell and finding a range use the same column arithmetic. A code
 * becomes text by decoding it and rejecting whatever has no usable symbol. Two independent rules
 * at the end serve the styled label and the font list.
 */
#include "widgets/SymbolTable.h"

#include "platform/afx/TextCodec.h"

// A group of characters with a gap in its trail bytes takes several rows, the later ones unnamed.
// The end is exclusive: 0xA1 to 0xB8 under lead 0xA6 gives 23 codes, the last 0xA6B7.
std::vector<TSymbolRange> SymbolRanges(bool chinese) {
  if (!chinese) return {{"All", 0x00, 0x21, 0xFF}};
  return {
      {"半角字母数字", 0x00, 0x21, 0x7E}, {"标点和符号", 0xA1, 0xA2, 0xEF},
      {"各种数字", 0xA2, 0xA1, 0xAA},     {"", 0xA2, 0xB1, 0xE2},
      {"", 0xA2, 0xE5, 0xEE},             {"全角字母数字", 0xA3, 0xA1, 0xFE},
      {"希腊语", 0xA6, 0xA1, 0xB8},       {"", 0xA6, 0xC1, 0xD8},
      {"西里尔文", 0xA7, 0xA1, 0xC1},     {"", 0xA7, 0xD1, 0xF1},
      {"标点和符号2", 0xA8, 0x40, 0x95},  {"拼音", 0xA8, 0xA1, 0xC0},
      {"标点和符号3", 0xA9, 0x4A, 0x57},  {"", 0xA9, 0x68, 0x96},
  };
}

// Ranges follow each other without starting a new grid row. The first Chinese range has 0x7E -
// 0x21 = 93 codes, so the second starts at index 93: row 6, column 9.
CSymbolTable::CSymbolTable(bool chinese) : m_ranges(SymbolRanges(chinese)) {
  int start = 0;
  for (TSymbolRange& r : m_ranges) {
    r.start = start;
    for (int trail = r.firstTrail; trail < r.endTrail; ++trail)
      m_codes.push_back(static_cast<std::uint16_t>(r.lead * 256 + trail));
    start += r.endTrail - r.firstTrail;
  }
}

// The column needs its own check: column 14 of row 0 would otherwise give the code of row 1,
// column 0. On failure the output is left untouched.
bool CSymbolTable::GetCodeAt(int row, int column, std::uint16_t& code) const {
  if (row < 0 || column < 0 || column >= kColumns) return false;
  const std::size_t index = static_cast<std::size_t>(row) * kColumns + column;
  if (index >= m_codes.size()) return false;
  code = m_codes[index];
  return true;
}

bool CSymbolTable::GetCharAt(int row, int column, std::string& text) const {
  std::uint16_t code = 0;
  if (!GetCodeAt(row, column, code)) return false;
  text = SymbolCodeText(code);
  return true;
}

bool CSymbolTable::FindRange(const std::string& name, int& row, int& column) const {
  // An empty name would match the first unnamed range.
  if (name.empty()) return false;
  for (const TSymbolRange& r : m_ranges) {
    if (name != r.name) continue;
    row = r.start / kColumns;
    column = r.start % kColumns;
    return true;
  }
  return false;
}

std::vector<std::string> CSymbolTable::GetRangeNames() const {
  std::vector<std::string> names;
  for (const TSymbolRange& r : m_ranges)
    if (r.name[0] != '\0') names.emplace_back(r.name);
  return names;
}

std::string SymbolCodeText(std::uint16_t code) {
  const unsigned lead = code >> 8;
  const unsigned trail = code & 0xFF;
  std::string bytes;
  if (lead == 0) {
    // Single bytes above 0x7F are lead bytes (or unused) in this code page.
    if (trail < 0x20 || trail > 0x7E) return {};
    bytes.push_back(static_cast<char>(trail));
    return bytes;
  }
  bytes.push_back(static_cast<char>(lead));
  bytes.push_back(static_cast<char>(trail));
  const std::string text = Cp936ToUtf8(bytes);
  // Undefined codes decode to the replacement character; some decoders turn
  // the pair into two characters instead. Either way there is no symbol.
  if (text.empty() || text.find("\xEF\xBF\xBD") != std::string::npos) return {};
  // Encoding the text again must give the same bytes, which drops codes the decoder only
  // approximates.
  if (Utf8ToCp936(text) != bytes) return {};
  // A code from the private use area shows nothing useful either.
  const auto u = [&]() -> unsigned {
    // The whole private use area takes three bytes in UTF-8, so other lengths may return 0 and
    // pass. EE 80 80 gives 0xE000 and is rejected.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (text.size() == 3) return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 0;
  }();
  if (u >= 0xE000 && u <= 0xF8FF) return {};
  return text;
}

// Flags 0x21 and then 0x80 leave a bold, right-aligned label.
void ApplyStyledLabelFlags(TStyledLabelStyle& style, unsigned flags) {
  if (flags & 0x01) style.bold = true;
  if (flags & 0x02) style.italic = true;
  if (flags & 0x04) style.underline = true;
  if (flags & 0x08) style.strikeOut = true;
  if (flags & 0x10) style.antialiased = true;
  // The alignment is replaced by every call; bold and centred together
  // centre.
  if (flags & 0x20)
    style.align = ELabelAlign::Centre;
  else if (flags & 0x80)
    style.align = ELabelAlign::Right;
  else
    style.align = ELabelAlign::Left;
}

// With a scroll bar of 17, names of 100 and samples of 80, styles 0 and 1 give 132, styles 2 and 3
// give 232, and any other gives 112.
int FontComboDropWidth(int style, int scrollBarWidth, int widestName, int widestSample) {
  int width = scrollBarWidth + 15;
  switch (style) {
    case 0:
    case 1: return width + widestName;
    case 2:
    case 3: return width + widestName + widestSample + 20;
    default: return width + widestSample;
  }
}
