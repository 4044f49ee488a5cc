/*
 * Fills Fenwopt's converter settings: a .dlx file is imported fixed-width into the dlx_data table,
 * write_dialog_module builds the one .cod output from it, and the table's file counts as scratch.
 */
#include "dialogmod/settings.h"

#include "dialogmod/dialog_module.h"

namespace xy {

ConverterSettings fenwopt_settings() {
  ConverterSettings s;
  s.one_or_more_arguments = false;
  s.default_extension = ".dlx";
  s.table = "dlx_data";
  // CHRNO holds the three number bytes plus one padding blank.
  s.layout = {
      {"INPUT", 'C', 80, 0},
      {"CHRNO", 'C', 4, 0},
      {"OUTPUT", 'C', 80, 0},
  };
  s.import = ImportKind::FixedWidth;
  s.output_extensions = {"cod"};
  s.process = &write_dialog_module;
  s.scratch_files = {"dlx_data.dbf"};
  s.usage = {
      "Syntax : fenwopt filename[.dlx]",
      "Purpose: make CP-specific Xy dialog module (COD) from a special DLX text file",
      "         with character number and character name",
  };
  s.report = nullptr;  // Fenwopt prints nothing after a successful run
  return s;
}

}  // namespace xy
