#include "platform/host/replacement_file.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/test_support.hpp"

namespace quirn::host {
namespace {

// Names in `dir` that start with a dot: a replacement left behind.
int HiddenFiles(const std::string& dir) {
  int n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && name.starts_with('.')) ++n;
    }
    ::closedir(d);
  }
  return n;
}

bool Put(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// What stands at the destination when the new file is committed decides the way it is put
// there; in every case the destination ends as a rename over it would leave it, other names of
// the older file keep the older contents, and nothing of the new file stays behind on failure.
TEST(ReplacementFile, CommitLeavesTheDestinationAsARenameWould) {
  enum class There { kNothing, kFile, kLinkedFile, kFolderComesLater };
  const struct {
    const char* what;
    There there;
  } cases[] = {
      {"no file yet", There::kNothing},
      {"an older file", There::kFile},
      {"an older file with a second name", There::kLinkedFile},
      {"a folder put there while the new file was written", There::kFolderComesLater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir dir;
    const std::string dest = dir / "out.txt";
    if (c.there == There::kFile || c.there == There::kLinkedFile) {
      test::WriteFile(dest, "the older file");
      ASSERT_EQ(::chmod(dest.c_str(), 0640), 0);
    }
    if (c.there == There::kLinkedFile) {
      ASSERT_EQ(::link(dest.c_str(), (dir / "other.txt").c_str()), 0);
    }

    ReplacementFile file;
    const int fd = file.Begin(dest, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Put(fd, "the new file"));
    if (c.there == There::kFolderComesLater) {
      ASSERT_EQ(::mkdir(dest.c_str(), 0755), 0);
    }
    const int err = file.Commit(fd);
    EXPECT_FALSE(file.Active());
    EXPECT_EQ(HiddenFiles(dir.path()), 0);

    if (c.there == There::kFolderComesLater) {
      EXPECT_EQ(err, EISDIR);
      struct stat st {};
      EXPECT_TRUE(::stat(dest.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
      ::rmdir(dest.c_str());
      continue;
    }
    EXPECT_EQ(err, 0);
    EXPECT_EQ(test::ReadFile(dest), "the new file");
    if (c.there != There::kNothing) {
      struct stat st {};
      ASSERT_EQ(::stat(dest.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(st.st_nlink, 1u);
    }
    if (c.there == There::kLinkedFile) {
      EXPECT_EQ(test::ReadFile(dir / "other.txt"), "the older file");
      struct stat st {};
      ASSERT_EQ(::stat((dir / "other.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_nlink, 1u);
    }
  }
}

}  // namespace
}  // namespace quirn::host
