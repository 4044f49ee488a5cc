/*
 * Gathers argv[1..] as bytes and leaves out every word that begins with two slashes.
 */
#include "common/command_line.h"

namespace xy {

std::vector<Bytes> arguments_from(int argc, char** argv) {
  std::vector<Bytes> arguments;
  for (int i = 1; i < argc; ++i) {
    Bytes word = argv[i];
    if (word.rfind("//", 0) == 0) continue;
    arguments.push_back(std::move(word));
  }
  return arguments;
}

}  // namespace xy
