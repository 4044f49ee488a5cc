#include "common/output_wrap.h"

#include "common/os_error.h"
#include "common/whole_file.h"

namespace xy {
namespace {

TableError file_error(int subcode, const char* description, const std::string& name,
                      const char* operation, int dos_code, bool can_retry_or_default) {
  TableError error;
  error.driver = "FILE";
  error.subcode = subcode;
  error.description = description;
  error.file = name;
  error.operation = operation;
  error.os_code = dos_code;
  error.can_retry = can_retry_or_default;
  error.can_default = can_retry_or_default;
  return error;
}

}  // namespace

Bytes read_back(Runtime& rt, const OutputFile& output, Site where) {
  rt.poll_cancel(where);
  for (;;) {
    FileFailure failure;
    DiskFile* held = output.file();
    Bytes text = held ? read_written(*held, output.written(), &failure)
                      : read_whole_file(rt.disk(), output.name(), &failure);
    if (failure.kind == FileFailure::Kind::None) return text;
    // A failing read, and a file that does not give back what the export
    // wrote, are reported as the opening is: a text cut short would be
    // written back as the whole output.
    const int dos_code = failure.kind == FileFailure::Kind::Mismatch
                             ? kDosReadFault
                             : dos_error_code(failure.os_error);
    TableError error = file_error(1001, "Open error", output.name(), "FILE_READ", dos_code, true);
    if (rt.fail(error, where) != Choice::Retry) return Bytes();
  }
}

void write_output(Runtime& rt, OutputFile& output, BytesView text, Site where) {
  rt.poll_cancel(where);
  for (;;) {
    FileFailure failure;
    DiskFile* held = output.file();
    if (held ? write_whole(*held, text, &failure)
             : write_whole_file(rt.disk(), output.name(), text, &failure)) {
      output.let_go();
      return;
    }
    if (failure.kind == FileFailure::Kind::Create) {
      TableError error =
          file_error(1004, "Create error", output.name(), "FILE_WRITE",
                     dos_error_code(failure.os_error), true);
      if (rt.fail(error, where) == Choice::Retry) continue;
      return;
    }
    // A write that stopped short has spoiled the file; there is nothing to
    // try again or to fall back on, so only Quit is offered.
    rt.fail(file_error(1011, "Write error", output.name(), "FILE_WRITE",
                       dos_error_code(failure.os_error), false),
            where);
    return;
  }
}

}  // namespace xy
