#pragma once
// Makes the converter's work table, empty, by way of the structure file
// tmp_sa1.dbf, which describes its fields and is deleted again. The routine
// shows as CREATE_DB in "Called from" lines.
#include <string>

#include "common/runtime.h"
#include "common/work_table.h"

namespace xy {

inline constexpr const char* kStructureTable = "tmp_sa1";

// The fields of the structure file.
const Layout& structure_layout();

// Afterwards `table` + ".dbf" exists with `layout` and no records, the
// structure file is gone and no table is open.
void create_work_table(Runtime& rt, WorkTable& work, const std::string& table, const Layout& layout,
               Site called_from = Site::current());

}  // namespace xy
