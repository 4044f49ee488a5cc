#pragma once
// The bytes of a table file: a 32-byte header, one 32-byte descriptor per
// field, 0x0D 0x00, the fixed-length records (a deletion flag and the fields)
// and one 0x1A after the last record.
#include <cstddef>
#include <ctime>

#include "common/bytes.h"
#include "common/table_layout.h"

namespace xy {

inline constexpr char kLiveRecord = ' ';
inline constexpr char kDeletedRecord = '*';

// Header length: 32 + 32 per field + 2.
std::size_t dbf_header_length(const Layout& layout);
// Record length: the deletion flag + the field widths.
std::size_t dbf_record_length(const Layout& layout);

// Header, descriptors and the 0x0D 0x00, dated `today`.
Bytes encode_dbf_header(const Layout& layout, unsigned long record_count, const std::tm& today);

struct DbfHeader {
  Layout layout;
  unsigned long record_count = 0;
  std::size_t header_length = 0;
  std::size_t record_length = 0;
};

// Reads the header and descriptors; false when `data` is no table file.
bool parse_dbf_header(BytesView data, DbfHeader* header);

}  // namespace xy
