#pragma once
// What the frame needs to know to run the encoding-vector converter.
#include "common/frame.h"

namespace xy {

ConverterSettings brisvaj_settings();

}  // namespace xy
