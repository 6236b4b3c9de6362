// The numbered string table. The Chinese texts are compiled in; when the
// interface language is English, the English table (a data file under the
// program folder's resources/strings) is loaded over them at start-up. A
// number missing from the English file keeps its Chinese text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/WinTypes.h"

// The text of string `id` in the current interface language; the empty text
// for a number the table does not hold.
std::string LoadStr(UINT id);
// TRUE when the table holds the number.
bool HasStr(UINT id);
// Loads the English texts from a file of lines "id<TAB>text" (UTF-8; "\n",
// "\t" and "\\" escapes in the text). A text that is not valid UTF-8, or
// whose conversions ("%s", "%d"...) are not those of the built-in text of
// its number, is not taken: the built-in text stays, and a note says which
// (TakeStringTableNotes). Returns the number of texts loaded, -1 when the
// file cannot be read (also when it is no regular file, and when it is
// larger or has a line longer than a string table holds: a note names it).
int LoadEnglishStrings(const std::string& path);
// Loads every English table "en_*.txt" of a folder (one per area of the
// program). Returns the number of texts loaded, -1 when none could be read.
int LoadEnglishStringDir(const std::string& dir);
// The rows of such a file in file order, a number defined twice listed
// twice (loading keeps the last); nothing is installed. FALSE when the file
// cannot be read.
bool ReadEnglishStrings(const std::string& path, std::vector<std::pair<UINT, std::string>>& rows);
// The notes on texts of the loaded files that were not taken, one line
// each for the log; the list is empty after the call.
std::vector<std::string> TakeStringTableNotes();
// The numbers of the compiled-in Chinese table in table order, a number
// defined twice listed twice (the table keeps the first).
std::vector<UINT> GetChineseNumbers();
// The interface language the program runs in: English or Chinese. Set once
// at start-up (the application's language setting writes it); window-free
// code that names things by language (fit models, colours, default column
// names) asks here. It is the chosen language, not whether the English
// table could be read: an unreadable table keeps the Chinese texts while
// the names still switch.
void SetInterfaceEnglish(bool english);
bool IsInterfaceEnglish();
// A language as an index (the language setting, menus by language).
enum { LANGUAGE_CHINESE = 0, LANGUAGE_ENGLISH = 1 };
// The interface language as such an index.
inline int GetInterfaceLanguage() { return IsInterfaceEnglish() ? LANGUAGE_ENGLISH : LANGUAGE_CHINESE; }
// Back to the compiled-in Chinese texts (tests).
void ResetStringTable();
