// The machine's disk: what a scratch name may lead to, the guard on the input,
// and that nothing is emptied before it is held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/disk.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace xy {
namespace {

using test::read_file;
using test::write_file;

const char kTheirs[] = "somebody else's file\r\n";

using Opening = std::function<std::unique_ptr<DiskFile>(Disk&, const std::string&, int*)>;

struct Creation {
  const char* label;
  Opening open;
};

const std::vector<Creation>& scratch_openings() {
  static const std::vector<Creation> all = {
      {"create_scratch",
       [](Disk& d, const std::string& n, int* e) { return d.create_scratch(n, e); }},
      {"open_scratch", [](Disk& d, const std::string& n, int* e) { return d.open_scratch(n, e); }},
  };
  return all;
}

const Creation kOutputCreation = {
    "create_exclusive",
    [](Disk& d, const std::string& n, int* e) {
      return d.create_exclusive(n, OutputUse::WrittenOnce, e);
    }};

// A scratch name is refused, not followed, when it leads anywhere but to a
// plain file of its own; the file it leads to keeps its bytes.
TEST(DiskTest, ScratchNamesLeadNowhereElse) {
  struct Case {
    const char* label;
    std::function<void()> plant;  // puts something at "afm_data.dbf"
  };
  const std::vector<Case> cases = {
      {"symbolic link", [] { ASSERT_EQ(symlink("theirs", "afm_data.dbf"), 0); }},
      {"dangling symbolic link", [] { ASSERT_EQ(symlink("nowhere", "afm_data.dbf"), 0); }},
      {"second hard link", [] { ASSERT_EQ(link("theirs", "afm_data.dbf"), 0); }},
      {"fifo", [] { ASSERT_EQ(mkfifo("afm_data.dbf", 0644), 0); }},
      {"socket", [] { test::make_socket_file("afm_data.dbf"); }},
  };
  for (const Creation& opening : scratch_openings()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(opening.label) + " of a " + c.label);
      test::ScopedTempDirEnter dir;
      write_file("theirs", kTheirs);
      c.plant();
      auto disk = make_system_disk();
      int err = 0;
      EXPECT_EQ(opening.open(*disk, "afm_data.dbf", &err), nullptr);
      EXPECT_EQ(err, EACCES);
      EXPECT_EQ(read_file("theirs"), kTheirs);
      EXPECT_FALSE(test::file_exists("nowhere"));
    }
  }
}

// Outputs follow links as any tool's outputs do.
TEST(DiskTest, OutputsFollowSymbolicLinks) {
  test::ScopedTempDirEnter dir;
  write_file("target.stx", "old");
  ASSERT_EQ(symlink("target.stx", "times.stx"), 0);
  auto disk = make_system_disk();
  int err = 0;
  auto file = disk->create_exclusive("times.stx", OutputUse::WrittenOnce, &err);
  ASSERT_NE(file, nullptr) << err;
  EXPECT_EQ(file->write("new", 3, &err), 3u);
  file.reset();
  EXPECT_EQ(read_file("target.stx"), "new");
}

// Whatever name leads to the input, no creation empties it.
TEST(DiskTest, GuardedInputIsNeverEmptied) {
  std::vector<Creation> all = scratch_openings();
  all.push_back(kOutputCreation);
  for (const Creation& creation : all) {
    SCOPED_TRACE(creation.label);
    test::ScopedTempDirEnter dir;
    write_file("times.afm", kTheirs);
    ASSERT_EQ(mkdir("x.afm", 0755), 0);
    auto disk = make_system_disk();
    disk->guard_input("times.afm");
    int err = 0;
    EXPECT_EQ(creation.open(*disk, "x.afm/../times.afm", &err), nullptr);
    EXPECT_EQ(err, EACCES);
    EXPECT_EQ(read_file("times.afm"), kTheirs);

    disk->guard_input("");
    err = 0;
    EXPECT_NE(creation.open(*disk, "times.afm", &err), nullptr) << err;
  }
}

TEST(DiskTest, GuardFollowsTheInputThroughLinks) {
  test::ScopedTempDirEnter dir;
  write_file("times.afm", kTheirs);
  ASSERT_EQ(symlink("times.afm", "link.afm"), 0);
  ASSERT_EQ(link("times.afm", "times.stx"), 0);
  auto disk = make_system_disk();
  disk->guard_input("link.afm");
  int err = 0;
  EXPECT_EQ(disk->create_exclusive("times.stx", OutputUse::WrittenOnce, &err), nullptr);
  EXPECT_EQ(err, EACCES);
  EXPECT_EQ(read_file("times.afm"), kTheirs);
}

// A file that another holder keeps is left as it is: the lock comes before
// the emptying.
TEST(DiskTest, HeldFileIsNotEmptied) {
  std::vector<Creation> all = scratch_openings();
  all.push_back(kOutputCreation);
  for (const Creation& creation : all) {
    SCOPED_TRACE(creation.label);
    test::ScopedTempDirEnter dir;
    write_file("afm_data.dbf", kTheirs);
    const int holder = ::open("afm_data.dbf", O_RDWR);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    auto disk = make_system_disk();
    int err = 0;
    EXPECT_EQ(creation.open(*disk, "afm_data.dbf", &err), nullptr);
    EXPECT_EQ(err, EWOULDBLOCK);
    EXPECT_EQ(read_file("afm_data.dbf"), kTheirs);
    ::close(holder);
  }
}

// While one run makes an output, another can neither read it nor empty it,
// under its own name or any other that leads to it.
TEST(DiskTest, OutputIsHeldWhileItIsOpen) {
  test::ScopedTempDirEnter dir;
  ASSERT_EQ(symlink("times.stx", "other.cod"), 0);
  auto maker = make_system_disk();
  auto other = make_system_disk();
  int err = 0;
  auto output = maker->create_exclusive("times.stx", OutputUse::WrittenOnce, &err);
  ASSERT_NE(output, nullptr) << err;
  ASSERT_EQ(output->write("half", 4, &err), 4u);
  for (const char* name : {"times.stx", "other.cod"}) {
    SCOPED_TRACE(name);
    err = 0;
    EXPECT_EQ(other->open_shared_read(name, &err), nullptr);
    EXPECT_EQ(err, EWOULDBLOCK);
    err = 0;
    EXPECT_EQ(other->create_exclusive(name, OutputUse::WrittenOnce, &err), nullptr);
    EXPECT_EQ(err, EWOULDBLOCK);
  }
  EXPECT_EQ(read_file("times.stx"), "half");

  output.reset();
  EXPECT_NE(other->open_shared_read("times.stx", &err), nullptr) << err;
}

// A device is shared by every writer on the machine: two runs that write to
// it at the same time do not keep each other out.
TEST(DiskTest, OutputThatIsADeviceIsNotHeld) {
  test::ScopedTempDirEnter dir;
  ASSERT_EQ(symlink("/dev/null", "times.stx"), 0);
  auto first = make_system_disk();
  auto second = make_system_disk();
  int err = 0;
  auto one = first->create_exclusive("times.stx", OutputUse::WrittenOnce, &err);
  ASSERT_NE(one, nullptr) << err;
  auto two = second->create_exclusive("times.stx", OutputUse::WrittenOnce, &err);
  EXPECT_NE(two, nullptr) << err;
}

// An output that is read back is a plain file, reached directly or through a
// link; anything else at its name is refused before it is opened, so that
// nothing waits on it (a FIFO without a reader would hold the run for ever).
TEST(DiskTest, OutputReadBackIsAPlainFileOnly) {
  const std::vector<Creation> openings = {
      {"create_exclusive",
       [](Disk& d, const std::string& n, int* e) {
         return d.create_exclusive(n, OutputUse::ReadBack, e);
       }},
      {"open_read_back",
       [](Disk& d, const std::string& n, int* e) { return d.open_read_back(n, e); }},
  };
  struct Case {
    const char* label;
    std::function<void()> plant;  // puts something at "times.sub"
  };
  const std::vector<Case> cases = {
      {"fifo", [] { ASSERT_EQ(mkfifo("times.sub", 0644), 0); }},
      {"link to a fifo",
       [] {
         ASSERT_EQ(mkfifo("fifo", 0644), 0);
         ASSERT_EQ(symlink("fifo", "times.sub"), 0);
       }},
      {"socket", [] { test::make_socket_file("times.sub"); }},
      {"device", [] { ASSERT_EQ(symlink("/dev/null", "times.sub"), 0); }},
      {"directory", [] { ASSERT_EQ(mkdir("times.sub", 0755), 0); }},
  };
  for (const Creation& opening : openings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(opening.label) + " of a " + c.label);
      test::ScopedTempDirEnter dir;
      c.plant();
      auto disk = make_system_disk();
      int err = 0;
      EXPECT_EQ(opening.open(*disk, "times.sub", &err), nullptr);
      EXPECT_EQ(err, EACCES);
    }
  }
  test::ScopedTempDirEnter dir;
  write_file("target.sub", "old");
  ASSERT_EQ(symlink("target.sub", "times.sub"), 0);
  auto disk = make_system_disk();
  int err = 0;
  EXPECT_NE(disk->open_read_back("times.sub", &err), nullptr) << err;
  EXPECT_NE(disk->create_exclusive("times.sub", OutputUse::ReadBack, &err), nullptr) << err;
  EXPECT_EQ(read_file("target.sub"), "");
}

TEST(DiskTest, OutputWrittenOnceIsNoSocket) {
  test::ScopedTempDirEnter dir;
  test::make_socket_file("times.stx");
  auto disk = make_system_disk();
  int err = 0;
  EXPECT_EQ(disk->create_exclusive("times.stx", OutputUse::WrittenOnce, &err), nullptr);
  EXPECT_EQ(err, EACCES);
}

// While the guard is up, no output is a file that the run has created as
// another output, through whatever link; the earlier output keeps its bytes.
TEST(DiskTest, OutputIsNoEarlierOutputOfTheRun) {
  test::ScopedTempDirEnter dir;
  write_file("times.afm", "input");
  auto disk = make_system_disk();
  disk->guard_input("times.afm");
  int err = 0;
  auto stx = disk->create_exclusive("times.stx", OutputUse::WrittenOnce, &err);
  ASSERT_NE(stx, nullptr) << err;
  ASSERT_EQ(stx->write("stx", 3, &err), 3u);
  stx.reset();

  ASSERT_EQ(symlink("times.stx", "times.sub"), 0);
  EXPECT_EQ(disk->create_exclusive("times.sub", OutputUse::ReadBack, &err), nullptr);
  EXPECT_EQ(err, EACCES);
  ASSERT_EQ(link("times.stx", "times.rls"), 0);
  err = 0;
  EXPECT_EQ(disk->create_exclusive("times.rls", OutputUse::ReadBack, &err), nullptr);
  EXPECT_EQ(err, EACCES);
  EXPECT_EQ(read_file("times.stx"), "stx");

  // The same output again is no other output.
  EXPECT_NE(disk->create_exclusive("times.stx", OutputUse::WrittenOnce, &err), nullptr) << err;
  // Once the earlier name leads elsewhere, the file is no output of the run
  // any more (the number of a file deleted meanwhile is given to new ones).
  ASSERT_EQ(rename("times.stx", "moved.stx"), 0);
  EXPECT_NE(disk->create_exclusive("times.rls", OutputUse::ReadBack, &err), nullptr) << err;
  ASSERT_EQ(rename("moved.stx", "times.stx"), 0);
  // Nor once the guard is lifted.
  disk->guard_input("");
  EXPECT_NE(disk->create_exclusive("times.sub", OutputUse::ReadBack, &err), nullptr) << err;
}

TEST(DiskTest, ScratchFileIsDeletedOnlyWhileItIsTheFileHeld) {
  test::ScopedTempDirEnter dir;
  auto disk = make_system_disk();
  int err = 0;
  auto held = disk->create_scratch("afm_data.dbf", &err);
  ASSERT_NE(held, nullptr);
  // Somebody puts another file in its place.
  ASSERT_EQ(rename("afm_data.dbf", "moved.dbf"), 0);
  write_file("afm_data.dbf", kTheirs);
  EXPECT_FALSE(disk->remove_scratch("afm_data.dbf", *held));
  EXPECT_EQ(read_file("afm_data.dbf"), kTheirs);

  ASSERT_EQ(rename("moved.dbf", "afm_data.dbf"), 0);
  EXPECT_TRUE(disk->remove_scratch("afm_data.dbf", *held));
  EXPECT_FALSE(test::file_exists("afm_data.dbf"));
}

}  // namespace
}  // namespace xy
