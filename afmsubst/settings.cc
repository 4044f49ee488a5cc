#include "afmsubst/settings.h"

#include "afmsubst/substitution_files.h"

namespace xy {

namespace {

// One record per AFM line. NAME is wide enough for the longest replace line
// (a name of 49 characters with a hex-escaped literal makes 70 bytes), so the
// .rls never gets a cut line.
Layout afm_layout() {
  return {
      {"LINE", 'C', 256, 0},
      {"SUBSTI", 'C', 10, 0},
      {"NAME", 'C', 70, 0},
      {"DEC_NO", 'C', 4, 0},
  };
}

// Labels are 33 characters with the colon in column 32.
std::vector<Bytes> common_report(const char* program, const Run& run) {
  return {
      Bytes(program) + " - make XyWrite PostScript substitution tables",
      "Input file                     : " + run.input,
      "Substitution table             : " + run.outfiles.at(1),
      "Substitution documentation     : " + run.outfiles.at(0),
  };
}

std::vector<Bytes> pelvaro_report(const Run& run) {
  std::vector<Bytes> lines = common_report("PELVARO", run);
  lines.push_back("Xy RLS (= Orig., no reencoding): " + run.outfiles.at(2));
  return lines;
}

std::vector<Bytes> tarnisk_report(const Run& run) { return common_report("TARNISK", run); }

ConverterSettings afm_substitution_settings() {
  ConverterSettings s;
  s.one_or_more_arguments = true;
  s.default_extension = ".afm";
  s.table = "afm_data";
  s.layout = afm_layout();
  s.import = ImportKind::FixedWidth;
  s.output_extensions = {"stx", "sub", "rls"};
  s.process = write_substitution_files;
  s.scratch_files = {"afm_data.dbf"};
  return s;
}

}  // namespace

ConverterSettings pelvaro_settings() {
  ConverterSettings s = afm_substitution_settings();
  s.writes_replace_routine = true;
  s.usage = {
      "Syntax  : PELVARO filename[.afm] (extension optional)",
      "Purpose : make XyWrite RLS files for non-reencoded fonts (Symbol or Dingbats).",
      "  When all characters remain in the same positions as in the font, use the RLS",
      "  files instead of RLN files made by URSADEL. Produces also substitution data",
      "  like TARNISK for standard font files with reencoding.",
  };
  s.report = pelvaro_report;
  return s;
}

ConverterSettings tarnisk_settings() {
  ConverterSettings s = afm_substitution_settings();
  s.writes_replace_routine = false;  // the .stx and the .sub only
  s.usage = {
      "Syntax  : TARNISK filename[.afm] (extension optional)",
      "Purpose : make XyWrite PostScript substitution tables from AFM files,",
      " and STX documentation files with decimal position, character literal,",
      " octal representation and PostScript name of the character.",
  };
  s.report = tarnisk_report;
  return s;
}

}  // namespace xy
