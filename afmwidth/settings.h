#pragma once
// What sets the width-table converter apart from the other converters.
#include "common/frame.h"

namespace xy {

ConverterSettings molvent_settings();

}  // namespace xy
