#pragma once
// The converters' work tables as tests build them and expect their files.
#include <vector>

#include "common/bytes.h"
#include "common/table_layout.h"

namespace xy::test {

// The work-table layouts of the converters (each converter's own settings
// hold the real ones).
extern const Layout kPelvaro;
extern const Layout kMolvent;
extern const Layout kBrisvaj;
extern const Layout kFenwopt;

// The table file with the date bytes (1 to 3) zeroed.
Bytes undated(Bytes file);

// The expected file of a closed table, undated: header, records (deletion
// flag and fields), 0x1A.
Bytes table_file(const Layout& layout, const std::vector<Bytes>& records);

}  // namespace xy::test
