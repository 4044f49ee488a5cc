/*
 * Builds the settings the frame runs this converter with: exactly one ENX argument, its lines
 * imported blank-delimited into the enx_data table, then write_encoding_routine writes the .rln.
 */
#include "encvector/settings.h"

#include "encvector/encoding_routine.h"
#include "encvector/enx_table.h"

namespace xy {

ConverterSettings brisvaj_settings() {
  ConverterSettings settings;
  settings.one_or_more_arguments = false;
  settings.default_extension = ".enx";
  settings.table = kEnxTable;
  settings.layout = enx_layout();
  settings.import = ImportKind::BlankDelimited;
  settings.output_extensions = {"rln"};
  settings.process = write_encoding_routine;
  // The work table's file; a clean run leaves none of these behind.
  settings.scratch_files = {"enx_data.dbf"};
  settings.usage = {
      "Syntax : brisvaj filename[.enx]",
      "Purpose: make CP-specific RLN file from a special ENX text file",
      "         with encoding data",
  };
  settings.report = nullptr;  // a successful run prints nothing
  return settings;
}

}  // namespace xy
