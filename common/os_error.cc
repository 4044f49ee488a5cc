/*
 * Maps each errno value onto a DOS error code with one switch. Several errno values share a code,
 * 0 stays 0, and any errno not listed gives 31, general failure.
 */
#include "common/os_error.h"

#include <cerrno>

namespace xy {

int dos_error_code(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return 5;
    case ENOMEM: return 8;
    case EEXIST: return 80;
    case EINVAL: return 87;
    case EWOULDBLOCK: return kDosSharingViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 112;
    case ENAMETOOLONG: return 206;
    case EIO: return 29;
    default: return 31;  // general failure
  }
}

}  // namespace xy
