// Names that lead somewhere they should not: a scratch name planted as a link
// to somebody else's file or as a socket, and an output or scratch name that
// leads to the input itself. Each run fails with a Create error for that
// name, and the file the name leads to keeps its bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/converter_cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

const char kTheirs[] = "somebody else's file\r\n";

enum class LinkKind { Symbolic, Hard };

// Puts a link to `target` at `name`, both in `dir`.
void plant(const ScopedTempDir& dir, LinkKind kind, const std::string& target,
           const std::string& name) {
  if (kind == LinkKind::Symbolic) {
    ASSERT_EQ(symlink(target.c_str(), dir.file(name).c_str()), 0);
  } else {
    ASSERT_EQ(link(dir.file(target).c_str(), dir.file(name).c_str()), 0);
  }
}

// Where the run fails when a scratch name is refused.
struct ScratchFailure {
  std::string message;
  std::vector<std::string> routines;
};

ScratchFailure failure_at(const Converter& c, const std::string& scratch) {
  if (scratch == "width_or.ntx") {
    return {"Error TABLE/1006  Create error: width_or.ntx (DOS Error 5)",
            {"INDEX_CREATE", c.routine, "MAIN"}};
  }
  return {"Error TABLE/1004  Create error: " + scratch + " (DOS Error 5)",
          {"TABLE_CREATE", "CREATE_DB", "MAIN"}};
}

// A scratch name that is a link is not followed; one that is a socket, which
// cannot be opened as a file, is refused the same way.
TEST(UnsafeNamesTest, ScratchNameThatIsNoPlainFileOfItsOwnIsRefused) {
  struct Planting {
    const char* label;
    std::function<void(const ScopedTempDir&, const std::string&)> plant;  // at the name
  };
  const std::vector<Planting> plantings = {
      {"a symbolic link",
       [](const ScopedTempDir& dir, const std::string& name) {
         plant(dir, LinkKind::Symbolic, "theirs", name);
       }},
      {"a hard link",
       [](const ScopedTempDir& dir, const std::string& name) {
         plant(dir, LinkKind::Hard, "theirs", name);
       }},
      {"a socket",
       [](const ScopedTempDir& dir, const std::string& name) {
         make_socket_file(dir.file(name));
       }},
  };
  for (const Converter& c : converters()) {
    std::vector<std::string> scratch_names = {"tmp_sa1.dbf"};
    scratch_names.insert(scratch_names.end(), c.scratch.begin(), c.scratch.end());
    const std::string input = read_fixture(c.input_fixture);
    for (const std::string& scratch : scratch_names) {
      for (const Planting& planting : plantings) {
        SCOPED_TRACE(c.program + " with " + scratch + " " + planting.label);
        ScopedTempDir dir;
        write_file(dir.file(c.input), input);
        write_file(dir.file("theirs"), kTheirs);
        planting.plant(dir, scratch);

        RunResult r = run_program(c.program, {c.input}, in_dir(dir.path()));
        const ScratchFailure failure = failure_at(c, scratch);
        expect_quit(r, failure.message, failure.routines);
        EXPECT_EQ(read_file(dir.file("theirs")), kTheirs);
        for (const std::string& output : c.outputs) {
          EXPECT_FALSE(file_exists(dir.file(output))) << output;
        }
      }
    }
  }
}

// An output or scratch name that leads to the input, however it does.
TEST(UnsafeNamesTest, InputIsNeverOverwritten) {
  struct Case {
    std::string label;
    std::string program;
    std::string argument;  // what the run is started with
    std::string input;     // the file that argument names
    std::function<void(const ScopedTempDir&)> prepare;
    std::string message;
    std::vector<std::string> routines;
  };
  auto directory = [](const std::string& name) {
    return [name](const ScopedTempDir& dir) { ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0); };
  };
  auto linked = [](LinkKind kind, const std::string& target, const std::string& name) {
    return [=](const ScopedTempDir& dir) { plant(dir, kind, target, name); };
  };
  const std::vector<std::string> export_routines = {"EXPORT_DELIMITED", "ANALYSIS", "MAIN"};
  const std::vector<Case> cases = {
      {"documentation named through a directory", "tarnisk", "x.afm/../x.stx", "x.stx",
       directory("x.afm"), "Error DELIMTEXT/1004  Create error: x.stx (DOS Error 5)",
       export_routines},
      {"documentation hard-linked to the input", "tarnisk", "times.afm", "times.afm",
       linked(LinkKind::Hard, "times.afm", "times.stx"),
       "Error DELIMTEXT/1004  Create error: times.stx (DOS Error 5)", export_routines},
      {"replace routine a symbolic link to the input", "pelvaro", "times.afm", "times.afm",
       linked(LinkKind::Symbolic, "times.afm", "times.rls"),
       "Error DELIMTEXT/1004  Create error: times.rls (DOS Error 5)", export_routines},
      {"width table named through a directory", "molvent", "x.afm/../x.tbl", "x.tbl",
       directory("x.afm"), "Error DELIMTEXT/1004  Create error: x.tbl (DOS Error 5)",
       export_routines},
      {"replace routine named through a directory", "brisvaj", "x.enx/../x.rln", "x.rln",
       directory("x.enx"), "Error DELIMTEXT/1004  Create error: x.rln (DOS Error 5)",
       {"EXPORT_DELIMITED", "MAKE_RLN", "MAIN"}},
      {"dialog module named through a directory", "fenwopt", "x.dlx/../x.cod", "x.cod",
       directory("x.dlx"), "Error DELIMTEXT/1004  Create error: x.cod (DOS Error 5)",
       {"EXPORT_DELIMITED", "MAKE_COD", "MAIN"}},
      {"work table named through a directory", "tarnisk", "x.afm/../afm_data.dbf",
       "afm_data.dbf", directory("x.afm"),
       "Error TABLE/1004  Create error: afm_data.dbf (DOS Error 5)",
       {"TABLE_CREATE", "CREATE_DB", "MAIN"}},
  };
  const std::string afm = read_fixture("tarnisk/example.afm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + ": " + c.label);
    ScopedTempDir dir;
    write_file(dir.file(c.input), afm);
    c.prepare(dir);

    RunResult r = run_program(c.program, {c.argument}, in_dir(dir.path()));
    expect_quit(r, c.message, c.routines);
    EXPECT_EQ(visible(read_file(dir.file(c.input))), visible(afm));
  }
}

}  // namespace
}  // namespace xy::test
