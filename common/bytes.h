#pragma once
// Every text of the converters is a run of bytes: no code page, no locale,
// 0x00 and 0x1A are ordinary bytes.
#include <string>
#include <string_view>

namespace xy {

using Bytes = std::string;
using BytesView = std::string_view;

// The end of every line the converters write: CR LF.
inline constexpr BytesView kLineEnd = "\r\n";

}  // namespace xy
