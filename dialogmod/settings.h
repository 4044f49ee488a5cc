#pragma once
// What sets Fenwopt's frame apart from the other converters'.
#include "common/frame.h"

namespace xy {

ConverterSettings fenwopt_settings();

}  // namespace xy
