/*
 * Checks how message boxes are answered without a user. DefaultAnswer derives a reply from the
 * type's buttons, and CScriptedMessages gives queued replies before falling back to it.
 * CMessageServiceScope makes a script the current service for its own lifetime.
 */
#include "base/MessageService.h"

#include <gtest/gtest.h>

TEST(MessageServiceTest, DefaultAnswersFollowTheButtons) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},          {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},      {MB_YESNOCANCEL, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
  };
  // Icon bits do not affect the answer; MB_DEFBUTTON2 moves it to the second button.
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.type), c.answer) << c.type;
}

TEST(MessageServiceTest, ScriptedAnswersAreGivenInOrderAndTextsKept) {
  CScriptedMessages script;
  CMessageServiceScope scope(&script);
  script.Answer(IDNO);
  EXPECT_EQ(ShowMessageText("first?", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Once the script is used up the default button answers.
  EXPECT_EQ(ShowMessageText("second?", MB_YESNO | MB_ICONQUESTION), IDYES);
  ASSERT_EQ(script.GetShown().size(), 2u);
  EXPECT_EQ(script.GetShown()[0].text, "first?");
  EXPECT_EQ(script.GetShown()[1].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageServiceTest, ScopeRestoresThePreviousService) {
  CScriptedMessages outer, inner;
  CMessageServiceScope a(&outer);
  {
    // Scopes nest, so leaving this block must bring back outer.
    CMessageServiceScope b(&inner);
    EXPECT_EQ(GetMessageService(), &inner);
  }
  EXPECT_EQ(GetMessageService(), &outer);
}
