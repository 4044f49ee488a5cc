#pragma once
// The fields of a table, in order: what a table file's descriptors hold and
// how its records are laid out.
#include <string>
#include <vector>

namespace xy {

struct FieldDef {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C' character, 'N' numeric
  int width = 0;
  int decimals = 0;
};

using Layout = std::vector<FieldDef>;

}  // namespace xy
