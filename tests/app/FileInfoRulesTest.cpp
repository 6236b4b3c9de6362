// The information dialog's rules: the fields' limits in code-page bytes
// with Chinese text at the edge, the refused characters, the password check
// and the copy back into the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FileInfoRules.h"
#include "platform/afx/TextCodec.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct FitCase {
  const char* name;
  std::string text;
  std::size_t limit;
  std::string kept;
  BOOL cut;
  std::string refused;
};

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, KeepsTheWholeCharactersThatFit) {
  const FitCase& c = GetParam();
  const TFittedText fitted = FitFieldText(c.text, c.limit);
  EXPECT_EQ(fitted.strText, c.kept);
  EXPECT_EQ(fitted.bCut, c.cut);
  EXPECT_EQ(fitted.strRefused, c.refused);
  if (c.limit != 0) {
    EXPECT_LE(Cp936Length(fitted.strText), c.limit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileInfoRules, FitTest,
    testing::Values(
        FitCase{"Empty", "", 127, "", FALSE, ""},
        FitCase{"AsciiAtTheLimit", std::string(127, 'a'), 127, std::string(127, 'a'), FALSE, ""},
        FitCase{"AsciiOneOver", std::string(128, 'a'), 127, std::string(127, 'a'), TRUE, ""},
        // 63 Chinese characters are 126 bytes; the 64th would need 128.
        FitCase{"PastedChineseName", Repeat("实", 100), 127, Repeat("实", 63), TRUE, ""},
        // One ASCII letter and 63 characters make 127 bytes exactly.
        FitCase{"MixedFillsTheLimit", "a" + Repeat("验", 64), 127, "a" + Repeat("验", 63), TRUE, ""},
        FitCase{"ChineseAtTheLimit", "a" + Repeat("验", 63), 127, "a" + Repeat("验", 63), FALSE, ""},
        // 31 characters are 62 bytes; the 32nd would be the 64th byte.
        FitCase{"ExperimenterEdge", Repeat("张", 32), 63, Repeat("张", 31), TRUE, ""},
        FitCase{"ClassEdgeWithAscii", "x" + Repeat("班", 31), 63, "x" + Repeat("班", 31), FALSE, ""},
        // An ASCII letter after the cut would still fit, but the text ends
        // at the first character that does not.
        FitCase{"NoGapFilling", Repeat("班", 31) + "班x", 63, Repeat("班", 31), TRUE, ""},
        FitCase{"PasswordLimit", std::string(40, 'p'), 32, std::string(32, 'p'), TRUE, ""},
        FitCase{"NoLimit", Repeat("器材", 300), 0, Repeat("器材", 300), FALSE, ""},
        // The code page holds the Greek mu, not the micro sign or "²".
        FitCase{"RefusedCharacters", "m²·µs μ", 127, "m·s μ", FALSE, "²µ"},
        FitCase{"EmojiRefused", "a😀b", 127, "ab", FALSE, "😀"},
        FitCase{"RefusedPastTheCut", Repeat("实", 64) + "²", 127, Repeat("实", 63), TRUE, "²"},
        FitCase{"LineBreaksKept", "尺\r\n表", 0, "尺\r\n表", FALSE, ""}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(FileInfoRulesTest, LimitsLeaveRoomForTheTerminatingZero) {
  EXPECT_EQ(kFileInfoNameLimit + 1, 128u);
  EXPECT_EQ(kFileInfoExperimenterLimit + 1, 64u);
  EXPECT_EQ(kFileInfoClassLimit + 1, 64u);
  EXPECT_LE(kFileInfoPasswordLimit + 1, 36u);
}

TEST(FileInfoRulesTest, PasswordsAgreeOnlyMattersWhenTheBoxIsTicked) {
  struct Case {
    BOOL change;
    const char* password;
    const char* confirm;
    BOOL agree;
  } cases[] = {
      {FALSE, "a", "b", TRUE},  {TRUE, "a", "b", FALSE}, {TRUE, "abc", "abc", TRUE},
      {TRUE, "", "", TRUE},     {TRUE, "a", "", FALSE},  {TRUE, "Abc", "abc", FALSE},
  };
  for (const Case& c : cases) {
    TFileInfoResult r;
    r.bChangePassword = c.change;
    r.strPassword = c.password;
    r.strConfirm = c.confirm;
    EXPECT_EQ(PasswordsAgree(r), c.agree) << c.change << " " << c.password << "/" << c.confirm;
  }
}

class CTestDoc : public IFileInfoDocument {
 public:
  TFileInfoTexts GetFileInfo() override { return texts; }
  void SetFileInfo(const TFileInfoTexts& t) override {
    texts = t;
    calls.push_back("texts");
  }
  void SetPassword(const std::string& p) override {
    password = p;
    calls.push_back("password");
  }
  BOOL IsUnlocked() override { return TRUE; }
  TFileInfoTexts texts;
  std::string password = "old";
  std::vector<std::string> calls;
};

TEST(FileInfoRulesTest, TheCopyBackSetsThePasswordOnlyWithTheFlag) {
  CTestDoc doc;
  TFileInfoResult r;
  r.texts = {"单摆", "李明", "初二(3)班", "铁架台\r\n秒表"};
  r.strPassword = r.strConfirm = "new";
  ApplyFileInfo(doc, r);
  EXPECT_EQ(doc.texts, r.texts);
  EXPECT_EQ(doc.password, "old");
  EXPECT_EQ(doc.calls, std::vector<std::string>{"texts"});
  r.bChangePassword = TRUE;
  ApplyFileInfo(doc, r);
  EXPECT_EQ(doc.password, "new");
  // A ticked box with both entries empty hands an empty password over.
  r.strPassword = r.strConfirm = "";
  ApplyFileInfo(doc, r);
  EXPECT_EQ(doc.password, "");
}

// The property command marks the document modified only when the dialog
// changed a text or set a password.
TEST(FileInfoRulesTest, TheWatchSeesChangedTextsAndPasswords) {
  struct Case {
    const char* name;
    BOOL changePassword;
    BOOL changed;
  } cases[] = {
      {"单摆", FALSE, FALSE},  // OK without a change
      {"自由落体", FALSE, TRUE},
      {"单摆", TRUE, TRUE},
  };
  for (const Case& c : cases) {
    CTestDoc doc;
    doc.texts = {"单摆", "李明", "初二(3)班", ""};
    CFileInfoChangeWatch watch(doc);
    TFileInfoResult r;
    r.texts = doc.texts;
    r.texts.strName = c.name;
    r.bChangePassword = c.changePassword;
    ApplyFileInfo(watch, r);
    EXPECT_EQ(watch.IsChanged(), c.changed) << c.name << " " << c.changePassword;
    EXPECT_EQ(doc.texts.strName, c.name);
  }
}

}  // namespace
