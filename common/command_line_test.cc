/*
 * Checks that arguments_from drops argv[0] and the "//" start-up switches, and that it passes
 * every other argument through byte for byte.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xy {
namespace {

// Builds a null-terminated argv the way the system hands it over, with argc counting the program
// name. The pointers point into `words`, which lives until the call returns.
std::vector<Bytes> arguments_of(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return arguments_from(static_cast<int>(words.size()), argv.data());
}

TEST(CommandLine, DropsTheProgramNameAndStartUpSwitches) {
  EXPECT_EQ(arguments_of({"pelvaro"}), std::vector<Bytes>{});
  EXPECT_EQ(arguments_of({"pelvaro", "TIMES", "r", "s"}), (std::vector<Bytes>{"TIMES", "r", "s"}));
  EXPECT_EQ(arguments_of({"molvent", "//F:1", "times", "//"}), std::vector<Bytes>{"times"});
  // Only a word that begins with two slashes is a switch.
  EXPECT_EQ(arguments_of({"molvent", "/x", "a//b", "-h"}),
            (std::vector<Bytes>{"/x", "a//b", "-h"}));
}

TEST(CommandLine, KeepsEveryArgumentAsItsBytes) {
  EXPECT_EQ(arguments_of({"brisvaj", ""}), std::vector<Bytes>{""});  // an empty argument counts
  EXPECT_EQ(arguments_of({"brisvaj", "my font.enx"}), std::vector<Bytes>{"my font.enx"});
  // Quotes, backslashes and high bytes that form no valid UTF-8 come through unchanged, because no
  // code page is applied.
  EXPECT_EQ(arguments_of({"brisvaj", "C:\\FONTS\\\"X\xE9\x81.ENX"}),
            std::vector<Bytes>{"C:\\FONTS\\\"X\xE9\x81.ENX"});
}

}  // namespace
}  // namespace xy
