#pragma once
// The error codes that messages show are those of the DOS family, which users
// of these tools know; errno values are mapped onto them here.

namespace xy {

inline constexpr int kDosReadFault = 30;
inline constexpr int kDosSharingViolation = 32;

// DOS error code for an errno value (0 for 0).
int dos_error_code(int err);

}  // namespace xy
