// The character table of the symbol grid and the window-free rules of the
// styled label and the font list: which codes the grid offers, in which
// ranges, and how a code becomes the text it shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One range of the code page: codes lead * 256 + trail for trail bytes
// firstTrail up to endTrail (exclusive); lead 0 is a single-byte character.
struct TSymbolRange {
  const char* name;  // the range combo's entry; empty: not offered
  std::uint8_t lead;
  std::uint8_t firstTrail;
  int endTrail;      // exclusive (0x100 possible)
  int start = 0;     // index of the range's first code in the code list
};

// The grid's ranges: the 14 ranges of the Chinese code page for a Chinese
// interface, otherwise the one range "All" (single bytes 0x21 to 0xFE).
std::vector<TSymbolRange> SymbolRanges(bool chinese);

class CSymbolTable {
 public:
  static constexpr int kColumns = 14;
  static constexpr int kVisibleRows = 7;

  explicit CSymbolTable(bool chinese);
  const std::vector<TSymbolRange>& GetRanges() const { return m_ranges; }
  const std::vector<std::uint16_t>& GetCodes() const { return m_codes; }
  int GetRowCount() const {
    return static_cast<int>((m_codes.size() + kColumns - 1) / kColumns);
  }
  // The code of a cell; FALSE past the last code or outside the grid.
  bool GetCodeAt(int row, int column, std::uint16_t& code) const;
  // The cell's character as UTF-8; empty (still TRUE) for a code the code
  // page cannot show. FALSE past the last code.
  bool GetCharAt(int row, int column, std::string& text) const;
  // The cell of the first code of a named range; FALSE for an unknown or
  // empty name.
  bool FindRange(const std::string& name, int& row, int& column) const;
  // The non-empty range names in table order (the range combo).
  std::vector<std::string> GetRangeNames() const;

 private:
  std::vector<TSymbolRange> m_ranges;
  std::vector<std::uint16_t> m_codes;
};

// The UTF-8 text of one code of the Chinese code page (one byte when the
// lead byte is 0); empty when the code page has no character there.
std::string SymbolCodeText(std::uint16_t code);

// The styled label's look after a SetTextFont call: the style bits add up
// (a style once set stays set); the alignment is replaced each time.
enum class ELabelAlign { Left, Centre, Right };
struct TStyledLabelStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool antialiased = false;
  ELabelAlign align = ELabelAlign::Left;
};
void ApplyStyledLabelFlags(TStyledLabelStyle& style, unsigned flags);

// The font list's drop-down width for its display style (0 to 4).
int FontComboDropWidth(int style, int scrollBarWidth, int widestName, int widestSample);
