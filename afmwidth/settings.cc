/*
 * Builds the settings of the width-table converter. The input is imported as fixed-width lines
 * into a table of three fields. write_width_table turns them into the single .tbl output, and the
 * report lists the input and that module.
 */
#include "afmwidth/settings.h"

#include "afmwidth/width_table.h"

namespace xy {

namespace {

// The labels are padded so that both colons fall in the same column.
std::vector<Bytes> molvent_report(const Run& run) {
  return {
      "QUOBRIN - make XyWrite PostScript width tables",
      "Input file                 : " + run.input,
      "XyWrite width table module : " + run.outfiles.at(0),
  };
}

}  // namespace

ConverterSettings molvent_settings() {
  ConverterSettings settings;
  settings.one_or_more_arguments = false;
  settings.default_extension = ".afm";
  settings.table = "afm_data";
  // WIDTH is three characters wide, the same as the text that scaled_width returns. A closed width
  // line can be longer than the 256 bytes of LINE.
  settings.layout = {
      {"LINE", 'C', 256, 0},
      {"WIDTH", 'C', 3, 0},
      {"NAME", 'C', 60, 0},
  };
  settings.import = ImportKind::FixedWidth;
  settings.output_extensions = {"tbl"};
  settings.process = afmwidth::write_width_table;
  settings.scratch_files = {"afm_data.dbf", afmwidth::kWidthIndexFile};
  settings.usage = {
      "Syntax : quobrin filename[.afm] (extension optional)",
      "Purpose: make XyWrite Ghostscript/PostScript width table modules (TBL)",
      " for building XyWrite width tables from PostScript font AFM files.",
  };
  settings.report = molvent_report;
  return settings;
}

}  // namespace xy
