// Suites whose output the CTest skip rule is tried on (skip_rule.cmake):
// run one suite at a time by that script only, never as tests of their own.
#include <gtest/gtest.h>

TEST(AllSkipped, First) { GTEST_SKIP() << "no display"; }
TEST(AllSkipped, Second) { GTEST_SKIP() << "no display"; }

TEST(OneFailed, Only) { FAIL() << "a failed case"; }

TEST(SkippedAndFailed, Skipped) { GTEST_SKIP() << "no display"; }
TEST(SkippedAndFailed, Failed) { FAIL() << "a failed case"; }

TEST(SomePassed, Passed) { SUCCEED(); }
TEST(SomePassed, Skipped) { GTEST_SKIP() << "no display"; }
