#pragma once
// The arguments of a converter as the system hands them over: argv[1..] as
// bytes, less the start-up switches (words that begin with "//").
#include <vector>

#include "common/bytes.h"

namespace xy {

std::vector<Bytes> arguments_from(int argc, char** argv);

}  // namespace xy
