/*
 * Builds the expected bytes of the converters' work-table files, with the date bytes cleared so
 * that files written on any day compare equal.
 */
#include "tests/support/work_table_files.h"

#include <ctime>

#include "common/dbf_file.h"

namespace xy::test {

const Layout kPelvaro = {
    {"LINE", 'C', 256, 0}, {"SUBSTI", 'C', 10, 0}, {"NAME", 'C', 70, 0}, {"DEC_NO", 'C', 4, 0}};
const Layout kMolvent = {{"LINE", 'C', 256, 0}, {"WIDTH", 'C', 3, 0}, {"NAME", 'C', 60, 0}};
const Layout kBrisvaj = {{"PSNAME", 'C', 256, 0}, {"XYCHRNO", 'C', 27, 0}, {"XYCODE", 'C', 20, 0}};
const Layout kFenwopt = {{"INPUT", 'C', 80, 0}, {"CHRNO", 'C', 4, 0}, {"OUTPUT", 'C', 80, 0}};

Bytes undated(Bytes file) {
  // Inputs shorter than 4 bytes come back unchanged.
  if (file.size() >= 4) file.replace(1, 3, Bytes(3, '\0'));
  return file;
}

Bytes table_file(const Layout& layout, const std::vector<Bytes>& records) {
  // The header counts the records, e.g. 2 for two records.
  Bytes out = undated(encode_dbf_header(layout, records.size(), std::tm{}));
  for (const Bytes& r : records) out += r;
  return out + "\x1A";
}

}  // namespace xy::test
