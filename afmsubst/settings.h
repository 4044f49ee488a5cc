#pragma once
// The frame settings of the two AFM substitution converters: Pelvaro writes
// the .stx, the .sub and the .rls, Tarnisk the .stx and the .sub.
#include "common/frame.h"

namespace xy {

ConverterSettings pelvaro_settings();
ConverterSettings tarnisk_settings();

}  // namespace xy
