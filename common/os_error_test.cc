/*
 * Checks dos_error_code against a table of errno values and their expected DOS codes, each under a
 * trace of the errno so that a failure names it.
 */
#include "common/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace xy {
namespace {

TEST(DosErrorCode, MapsErrnoOntoTheCodesUsersKnow) {
  const std::pair<int, int> cases[] = {
      {0, 0},        {ENOENT, 2},  {ENOTDIR, 3},        {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5},   {EPERM, 5},   {EISDIR, 5},         {EROFS, 5},  {EWOULDBLOCK, 32},
      {ENOSPC, 112}, {EFBIG, 112}, {ENAMETOOLONG, 206},
  };
  for (const auto& [err, code] : cases) {
    SCOPED_TRACE(err);
    EXPECT_EQ(dos_error_code(err), code);
  }
}

}  // namespace
}  // namespace xy
