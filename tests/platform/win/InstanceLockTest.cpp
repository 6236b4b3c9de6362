#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/TempDir.h"
#include "platform/win/InstanceLock.h"

namespace {

// Sets an environment variable for the scope (unset when `value` is null)
// and puts the old value back.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (m_had) m_old = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvScope() {
    if (m_had) {
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  std::string m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(InstanceLockTest, ClaimReleaseAndASecondHolderInTheSameProcess) {
  TempDir dir;
  EnvScope runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  CInstanceLock first("VANTREL_INSTANCE");
  CInstanceLock second("VANTREL_INSTANCE");
  EXPECT_EQ(first.GetPath(), dir / "vantrel/VANTREL_INSTANCE.lock");
  EXPECT_EQ(first.TryClaim(), EClaim::kClaimed);
  EXPECT_EQ(first.TryClaim(), EClaim::kClaimed);  // held already
  // Each object opens the file on its own, so the lock tells them apart.
  EXPECT_EQ(second.TryClaim(), EClaim::kHeld);
  EXPECT_EQ(second.GetClaimError(), 0);
  first.Release();
  EXPECT_EQ(second.TryClaim(), EClaim::kClaimed);
}

// Where the lock file cannot be made, the claim says so instead of
// reporting another holder.
TEST(InstanceLockTest, ALockThatCannotBeMadeIsNotAnotherHolder) {
  TempDir dir;
  WriteFileBytes(dir / "plain-file", "x");
  ASSERT_EQ(::mkdir((dir / "read-only").c_str(), 0500), 0);
  struct Case {
    const char* name;
    const char* runtime;  // XDG_RUNTIME_DIR; null: unset
    const char* state;    // XDG_STATE_HOME
    bool needsPermissions;  // root is not held back by folder modes
  };
  const std::string file = dir / "plain-file";
  const std::string readOnly = dir / "read-only";
  const Case cases[] = {
      {"runtime folder under a plain file", file.c_str(), nullptr, false},
      {"runtime folder on a read-only file system", "/proc/self/vantrel-none", nullptr, false},
      {"read-only runtime folder", readOnly.c_str(), nullptr, true},
      {"no runtime folder, read-only state folder", nullptr, readOnly.c_str(), true},
      {"no runtime folder, state folder under a plain file", nullptr, file.c_str(), false},
  };
  for (const Case& c : cases) {
    if (c.needsPermissions && ::geteuid() == 0) continue;
    EnvScope runtime("XDG_RUNTIME_DIR", c.runtime);
    EnvScope state("XDG_STATE_HOME", c.state != nullptr ? c.state : (dir / "state").c_str());
    CInstanceLock lock("VANTREL_INSTANCE");
    EXPECT_EQ(lock.TryClaim(), EClaim::kUnavailable) << c.name << ": " << lock.GetPath();
    EXPECT_NE(lock.GetClaimError(), 0) << c.name;
    EXPECT_FALSE(lock.IsHeld()) << c.name;
  }
}

// A lock file this user cannot open (another user's, or a mode that
// forbids it) cannot be had either.
TEST(InstanceLockTest, AnUnopenableLockFileIsUnavailable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens every file";
  TempDir dir;
  WriteFileBytes(dir / "x.lock", "");
  ASSERT_EQ(::chmod((dir / "x.lock").c_str(), 0400), 0);
  CInstanceLock lock("VANTREL_INSTANCE", dir / "x.lock");
  EXPECT_EQ(lock.TryClaim(), EClaim::kUnavailable);
  EXPECT_EQ(lock.GetClaimError(), EACCES);
}

// Another process holds the lock in the same runtime folder: the claim
// gives "held" while it lives and succeeds once it has been killed (the
// lock ends with its holder, nothing is left to clean up).
TEST(InstanceLockTest, AnotherProcessHoldsTheLockUntilItIsKilled) {
  TempDir dir;
  EnvScope runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_NE(holder, -1);
  if (holder == 0) {
    ::close(ready[0]);
    CInstanceLock lock("VANTREL_INSTANCE");
    const char answer = lock.TryClaim() == EClaim::kClaimed ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'y');

  CInstanceLock mine("VANTREL_INSTANCE");
  EXPECT_EQ(mine.TryClaim(), EClaim::kHeld);
  EXPECT_FALSE(mine.IsHeld());

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(mine.TryClaim(), EClaim::kClaimed);
  EXPECT_TRUE(mine.IsHeld());
}

}  // namespace
