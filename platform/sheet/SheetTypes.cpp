/*
 * Builds the cell type records and applies an edit cell's character set, case rule and length
 * limit to a text in one pass over its UTF-8 characters.
 */
#include "platform/sheet/SheetTypes.h"

TSheetCellType MakeEditCellType(DWORD style, LONG maxLength, short charSet, short textCase) {
  TSheetCellType t;
  t.edit = TRUE;
  t.style = style;
  // A negative limit becomes 0, which means no limit.
  t.maxLength = maxLength < 0 ? 0 : maxLength;
  t.charSet = charSet;
  t.textCase = textCase;
  return t;
}

TSheetCellType MakeStaticCellType(DWORD style) {
  TSheetCellType t;
  t.edit = FALSE;
  t.style = style;
  return t;
}

namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  // 0xE2 gives 3, while 0xF8 and above give 1, as do continuation bytes further down, so the
  // caller's loop moves on at any byte.
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool Allowed(short charSet, unsigned char c, bool ascii) {
  const bool digit = c >= '0' && c <= '9';
  // Every non-ASCII character counts as a letter, judged by its lead byte alone; the numeric set
  // refuses them all.
  const bool letter = !ascii || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (charSet) {
    case SS_CHARS_LETTERS: return letter || c == ' ';
    case SS_CHARS_ALNUM: return letter || digit || c == ' ';
    case SS_CHARS_NUMERIC:
      return ascii && (digit || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
    default: return true;
  }
}

}  // namespace

std::string ApplyCellTypeToText(const TSheetCellType& type, const std::string& text, BOOL* cut) {
  if (cut != nullptr) *cut = FALSE;
  if (!type.edit) return text;
  std::string out;
  out.reserve(text.size());
  LONG chars = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = SequenceLength(c);
    // A sequence cut off by the end of the text is taken as far as it goes.
    if (i + n > text.size()) n = text.size() - i;
    const bool ascii = c < 0x80;
    if (Allowed(type.charSet, c, ascii)) {
      // Tested after the character set, so dropped characters do not count: with letters only and
      // a limit of 1, "a1b" keeps "a" and reports a cut at "b", while "a1" reports none.
      if (type.maxLength > 0 && chars >= type.maxLength) {
        if (cut != nullptr) *cut = TRUE;
        break;
      }
      if (ascii && type.textCase == SS_CASE_LOWER && c >= 'A' && c <= 'Z')
        out += static_cast<char>(c - 'A' + 'a');
      else if (ascii && type.textCase == SS_CASE_UPPER && c >= 'a' && c <= 'z')
        out += static_cast<char>(c - 'a' + 'A');
      else
        out.append(text, i, n);
      ++chars;
    }
    i += n;
  }
  return out;
}
