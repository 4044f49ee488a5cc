// What another run sees of a run's outputs while they are made. The run is
// stopped before each of its disk operations, and in each of these gaps
// another disk (another run, as far as the files are concerned) tries to read
// every output, as an import would, and, where it is refused, to create it,
// as an export would. Each attempt must find the output absent, held, or
// whole: never half made, never emptied. Every output must be found held at
// least once, so that the gaps between its creation and its last byte are
// among those looked at.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "afmsubst/settings.h"
#include "afmwidth/settings.h"
#include "common/disk.h"
#include "common/frame.h"
#include "common/whole_file.h"
#include "dialogmod/settings.h"
#include "encvector/settings.h"
#include "tests/support/files.h"
#include "tests/support/hooked_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"

namespace xy::test {
namespace {

struct Party {
  const char* program;
  ConverterSettings (*settings)();
  std::string input;    // its name in the directory
  std::string fixture;  // what it holds
};

std::ostream& operator<<(std::ostream& os, const Party& p) { return os << p.program; }

// What the outputs hold after a run on its own, without their end marks:
// every file the run leaves but its input.
std::map<std::string, Bytes> outputs_of_a_run_alone(const Party& p) {
  TestRuntime t;
  EXPECT_EQ(convert(p.settings(), {p.input}, t.rt), 0) << visible(t.error_output.text);
  std::map<std::string, Bytes> outputs;
  for (const std::string& name : list_dir(".")) {
    if (name == p.input) continue;
    outputs[name] = read_whole_file(system_disk(), name);
    std::remove(name.c_str());
  }
  return outputs;
}

// How often another run found an output in each state.
struct Sightings {
  int absent = 0;
  int held = 0;
  int whole = 0;
};

class OutputHold : public testing::TestWithParam<Party> {};

TEST_P(OutputHold, AnotherRunNeverSeesAnOutputHalfMade) {
  const Party& p = GetParam();
  ScopedTempDirEnter dir(memory_temp_root());
  write_file(p.input, read_fixture(p.fixture));
  const std::map<std::string, Bytes> outputs = outputs_of_a_run_alone(p);
  ASSERT_FALSE(outputs.empty());

  auto other = make_system_disk();
  std::map<std::string, Sightings> seen;
  auto look = [&](const char* operation, const std::string& name) {
    for (const auto& [output, whole] : outputs) {
      SCOPED_TRACE(output + ", before " + operation + " " + name);
      Sightings& s = seen[output];
      FileFailure failure;
      const Bytes text = read_whole_file(*other, output, &failure);
      if (failure.kind == FileFailure::Kind::Open && failure.os_error == ENOENT) {
        ++s.absent;
      } else if (failure.kind == FileFailure::Kind::Open && failure.os_error == EWOULDBLOCK) {
        ++s.held;
        int err = 0;
        EXPECT_EQ(other->create_exclusive(output, OutputUse::WrittenOnce, &err), nullptr)
            << "emptied while held";
        EXPECT_EQ(err, EWOULDBLOCK);
      } else {
        ++s.whole;
        EXPECT_EQ(failure.kind, FileFailure::Kind::None);
        EXPECT_EQ(visible(text), visible(whole)) << "read half made";
      }
    }
  };
  auto real = make_system_disk();
  HookedDisk disk(*real, look);
  TestRuntime t(disk);
  EXPECT_EQ(convert(p.settings(), {p.input}, t.rt), 0) << visible(t.error_output.text);

  for (const auto& [output, whole] : outputs) {
    SCOPED_TRACE(output);
    EXPECT_GT(seen[output].held, 0);
    EXPECT_EQ(visible(read_whole_file(system_disk(), output)), visible(whole));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Converters, OutputHold,
    testing::Values(Party{"pelvaro", pelvaro_settings, "example.afm", "tarnisk/example.afm"},
                    Party{"tarnisk", tarnisk_settings, "example.afm", "tarnisk/example.afm"},
                    Party{"molvent", molvent_settings, "times.afm", "molvent/times.afm"},
                    Party{"brisvaj", brisvaj_settings, "two_lines.enx", "brisvaj/two_lines.enx"},
                    Party{"fenwopt", fenwopt_settings, "cp850.dlx", "fenwopt/cp850.dlx"}),
    [](const testing::TestParamInfo<Party>& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace xy::test
