/*
 * Opens or creates the file, takes a non-blocking exclusive flock at once, and drops the lock by
 * closing the descriptor.
 */
#include "tests/support/held_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace xy::test {

HeldFile::HeldFile(const std::string& name) : fd_(::open(name.c_str(), O_RDWR | O_CREAT, 0644)) {
  EXPECT_GE(fd_, 0);
  EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace xy::test
