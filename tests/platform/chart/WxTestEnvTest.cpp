// Window tests started without a display skip with their reason; the
// program ends normally instead of crashing in the toolkit. The program is
// run again as a child, with the display variables removed, on its window
// tests only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

std::string OwnPath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n));
}

TEST(WxTestEnv, WithoutADisplayWindowTestsSkipWithTheirReason) {
  const std::string self = OwnPath();
  ASSERT_FALSE(self.empty());
  ASSERT_EQ(self.find('\''), std::string::npos) << self;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + self +
                              "' --gtest_filter='ChartWindowTest.*' 2>&1";
  FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, child)) > 0;) output.append(chunk, n);
  const int status = ::pclose(child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end normally (signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")\n"
                                 << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("no display (DISPLAY is not set)"), std::string::npos) << output;
  EXPECT_NE(output.find("[  SKIPPED ]"), std::string::npos) << output;
  EXPECT_EQ(output.find("[  FAILED  ]"), std::string::npos) << output;
}

}  // namespace
