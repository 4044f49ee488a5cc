// Runs every converter that reads AFM files (Pelvaro, Tarnisk, Molvent) on
// an arbitrary input and checks the shape of each output.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "afmsubst/settings.h"
#include "afmwidth/settings.h"
#include "common/replace_blocks.h"
#include "fuzz/checks.h"
#include "fuzz/work_dir.h"

namespace xy::fuzz {
namespace {

const Bytes kCrLf = "\r\n";

// The thirteen substitutions that every .sub begins with.
const Bytes kSubstitutionHead =
    "SU:name\r\n" "\x04=\\040\r\n" "%=\\045\r\n" "(=\\050\r\n" ")=\\051\r\n" "/=\\057\r\n"
    "<=\\074\r\n" ">=\\076\r\n" "[=\\133\r\n" "\\=\\134\r\n" "]=\\135\r\n" "{=\\173\r\n"
    "}=\\175\r\n";

const Bytes kRlsHead = Bytes(kStartBlock) + kCrLf;
const Bytes kRlsTail =
    Bytes(kTailOpeningLine) + kCrLf + Bytes(kMergeLoop) + Bytes(kEndBlock) + "\x1A";

// The .tbl head: "WD:" and the input's name before its dot, then "SW=" and
// the blank's width, each line with CR LF.
const Bytes kTblStart = "WD:IN\r\nSW=";
const Bytes kTblTail = "ET\r\n;\r\n\x1A";

void check_tbl(const Bytes& tbl) {
  if (tbl.compare(0, kTblStart.size(), kTblStart) != 0) {
    finding("does not begin with its head", "in.tbl", tbl);
  }
  const std::size_t head_end = tbl.find(kCrLf, kTblStart.size());
  if (head_end == Bytes::npos) finding("has no line end after SW=", "in.tbl", tbl);
  expect_wrapped("in.tbl", tbl, BytesView(tbl).substr(0, head_end + 2), kTblTail);
}

void remove_outputs(const std::vector<std::string>& names) {
  for (const std::string& name : names) std::remove(name.c_str());
}

}  // namespace
}  // namespace xy::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace xy;
  using namespace xy::fuzz;
  static const ConverterSettings pelvaro = pelvaro_settings();
  static const ConverterSettings tarnisk = tarnisk_settings();
  static const ConverterSettings molvent = molvent_settings();

  const InWorkDir in_work_dir;
  write_file("in.afm", BytesView(reinterpret_cast<const char*>(data), size));

  expect_clean_run("pelvaro", run_converter(pelvaro, "in.afm"),
                   {"in.afm", "in.rls", "in.stx", "in.sub"});
  const Bytes stx = output("in.stx");
  const Bytes sub = output("in.sub");
  expect_export("in.stx", stx);
  expect_wrapped("in.sub", sub, kSubstitutionHead, "ET\r\n\x1A");
  expect_wrapped("in.rls", output("in.rls"), kRlsHead, kRlsTail);
  remove_outputs({"in.rls", "in.stx", "in.sub"});

  // Tarnisk differs from Pelvaro only in leaving the .rls out.
  expect_clean_run("tarnisk", run_converter(tarnisk, "in.afm"), {"in.afm", "in.stx", "in.sub"});
  expect_same("tarnisk's in.stx", output("in.stx"), "pelvaro's", stx);
  expect_same("tarnisk's in.sub", output("in.sub"), "pelvaro's", sub);
  remove_outputs({"in.stx", "in.sub"});

  expect_clean_run("molvent", run_converter(molvent, "in.afm"), {"in.afm", "in.tbl"});
  check_tbl(output("in.tbl"));

  return 0;
}
