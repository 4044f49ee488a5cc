// Runs the converter that reads DLX files (Fenwopt) on an arbitrary input
// and checks the shape of its dialog module.
#include <cstddef>
#include <cstdint>

#include "dialogmod/settings.h"
#include "fuzz/checks.h"
#include "fuzz/work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace xy;
  using namespace xy::fuzz;
  static const ConverterSettings fenwopt = fenwopt_settings();

  const InWorkDir in_work_dir;
  write_file("in.dlx", BytesView(reinterpret_cast<const char*>(data), size));

  expect_clean_run("fenwopt", run_converter(fenwopt, "in.dlx"), {"in.cod", "in.dlx"});
  expect_export("in.cod", output("in.cod"));

  return 0;
}
