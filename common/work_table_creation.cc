/*
 * Builds an empty work table in two passes through the structure file: each field of `layout` is
 * written as one record of kStructureTable, that file is reopened and read back into a new layout,
 * and that new layout creates `table`. The structure file is then deleted, and no table is left
 * open.
 */
#include "common/work_table_creation.h"

#include "common/text.h"

namespace xy {

const Layout& structure_layout() {
  static const Layout layout = {
      {"FIELD_NAME", 'C', 10, 0},
      {"FIELD_TYPE", 'C', 1, 0},
      {"FIELD_LEN", 'N', 3, 0},
      {"FIELD_DEC", 'N', 3, 0},
  };
  return layout;
}

void create_work_table(Runtime& rt, WorkTable& work, const std::string& table, const Layout& layout,
               Site called_from) {
  RoutineScope scope(rt, "CREATE_DB", called_from);
  work.create(kStructureTable, structure_layout());
  for (const FieldDef& f : layout) {
    work.append_blank();
    work.store("FIELD_NAME", upper_case(f.name));
    // The type is stored in lower case and read back upper-cased below.
    work.store("FIELD_TYPE", lower_case(BytesView(&f.type, 1)));
    work.store_number("FIELD_LEN", f.width);
    // The number of decimals is written as 0 whatever `f.decimals` holds.
    work.store_number("FIELD_DEC", 0);
  }
  work.close();

  // The work table takes its fields from the records of the structure file.
  work.open(kStructureTable);
  Layout fields;
  for (work.go_top(); !work.eof(); work.skip(1)) {
    FieldDef f;
    f.name = upper_case(right_trim(work.field("FIELD_NAME")));
    const Bytes type = upper_case(work.field("FIELD_TYPE"));
    // Any type other than 'C', an empty one included, comes back as 'N'.
    f.type = !type.empty() && type[0] == 'C' ? 'C' : 'N';
    f.width = static_cast<int>(work.number_field("FIELD_LEN"));
    f.decimals = static_cast<int>(work.number_field("FIELD_DEC"));
    fields.push_back(f);
  }
  work.create(table, fields);
  work.close();
  work.delete_file(std::string(kStructureTable) + ".dbf");
}

}  // namespace xy
