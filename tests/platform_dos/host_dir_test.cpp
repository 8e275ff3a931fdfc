// Host folder listings: a listing kept from before must never hide a change of the folder.
#include "platform/dos/host_dir.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

using Names = std::vector<std::string>;

// Sets the folder's time of last change `seconds` back, as a folder left alone for that long.
void Age(const std::string& dir, int seconds) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

TEST(HostDir, ListingsFollowEveryChangeOfAFolder) {
  TempDir tmp;
  const std::string dir = tmp / "folder";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  WriteFile(dir + "/b", "");
  WriteFile(dir + "/A", "");
  // Changed just now, then again at once: both changes may carry one time stamp.
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "b"}));
  WriteFile(dir + "/c", "");
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "b", "c"}));

  // Left alone for a while, then changed: added, removed, renamed.
  Age(dir, 10);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "b", "c"}));
  WriteFile(dir + "/d", "");
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "b", "c", "d"}));
  Age(dir, 10);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "b", "c", "d"}));
  ASSERT_EQ(::unlink((dir + "/b").c_str()), 0);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "c", "d"}));
  Age(dir, 10);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "c", "d"}));
  ASSERT_EQ(std::rename((dir + "/c").c_str(), (dir + "/C").c_str()), 0);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "C", "d"}));
  EXPECT_EQ(dos::FindHostEntry(dir, "c").value_or("?"), "C");

  // Another folder put in its place, with the same time stamp.
  Age(dir, 10);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"A", "C", "d"}));
  const std::string other = tmp / "other";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  WriteFile(other + "/e", "");
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  const timespec same[2] = {st.st_mtim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), same, 0), 0);
  ASSERT_EQ(std::rename(dir.c_str(), (tmp / "old").c_str()), 0);
  ASSERT_EQ(std::rename(other.c_str(), dir.c_str()), 0);
  EXPECT_EQ(dos::ListHostDir(dir), (Names{"e"}));

  // Gone: no listing, errno set.
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  EXPECT_FALSE(dos::ListHostDir(dir).has_value());
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace quirn::test
