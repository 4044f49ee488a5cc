// Runs the converter that reads ENX files (Brisvaj) on an arbitrary input
// and checks the shape of its replace routine.
#include <cstddef>
#include <cstdint>

#include "common/replace_blocks.h"
#include "encvector/clean_up_loop.h"
#include "encvector/settings.h"
#include "fuzz/checks.h"
#include "fuzz/work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace xy;
  using namespace xy::fuzz;
  static const ConverterSettings brisvaj = brisvaj_settings();
  static const Bytes head = Bytes(kStartBlock) + "\r\n";
  static const Bytes tail = Bytes(kTailOpeningLine) + "\r\n" + Bytes(kCleanUpLoopLine) + "\r\n" +
                            Bytes(kMergeLoop) + Bytes(kEndBlock) + "\x1A";

  const InWorkDir in_work_dir;
  write_file("in.enx", BytesView(reinterpret_cast<const char*>(data), size));

  expect_clean_run("brisvaj", run_converter(brisvaj, "in.enx"), {"in.enx", "in.rln"});
  const Bytes rln = output("in.rln");
  expect_wrapped("in.rln", rln, head, tail);
  // Even an input without lines gives one (empty) replace line.
  if (rln.size() == head.size() + tail.size()) finding("has no replace line", "in.rln", rln);

  return 0;
}
