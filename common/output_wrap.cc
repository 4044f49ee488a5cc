#include "common/output_wrap.h"

#include "common/os_error.h"
#include "common/whole_file.h"

namespace xy {
namespace {

TableError file_error(int subcode, const char* description, const std::string& name,
                      const char* operation, int err, bool can_retry_or_default) {
  TableError error;
  error.driver = "FILE";
  error.subcode = subcode;
  error.description = description;
  error.file = name;
  error.operation = operation;
  error.os_code = dos_error_code(err);
  error.can_retry = can_retry_or_default;
  error.can_default = can_retry_or_default;
  return error;
}

}  // namespace

Bytes read_back(Runtime& rt, const std::string& name, Site where) {
  rt.poll_cancel(where);
  for (;;) {
    FileFailure failure;
    Bytes text = read_whole_file(rt.disk(), name, &failure);
    if (failure.kind == FileFailure::Kind::None) return text;
    TableError error =
        file_error(1001, "Open error", name, "FILE_READ", failure.os_error, true);
    if (rt.fail(error, where) != Choice::Retry) return Bytes();
  }
}

void write_output(Runtime& rt, const std::string& name, BytesView text, Site where) {
  rt.poll_cancel(where);
  for (;;) {
    FileFailure failure;
    if (write_whole_file(rt.disk(), name, text, &failure)) return;
    if (failure.kind == FileFailure::Kind::Create) {
      TableError error =
          file_error(1004, "Create error", name, "FILE_WRITE", failure.os_error, true);
      if (rt.fail(error, where) == Choice::Retry) continue;
      return;
    }
    // A write that stopped short has spoiled the file; there is nothing to
    // try again or to fall back on, so only Quit is offered.
    rt.fail(file_error(1011, "Write error", name, "FILE_WRITE", failure.os_error, false),
            where);
    return;
  }
}

}  // namespace xy
