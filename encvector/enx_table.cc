/*
 * Lays out the ENX work table as three character fields of shared widths.
 */
#include "encvector/enx_table.h"

namespace xy {

Layout enx_layout() {
  return {
      {"PSNAME", 'C', kNameFieldWidth, 0},
      {"XYCHRNO", 'C', kReplacementFieldWidth, 0},
      {"XYCODE", 'C', kCodeFieldWidth, 0},
  };
}

}  // namespace xy
