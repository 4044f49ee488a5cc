#pragma once
// The work table: a DBF table of character fields in the current directory,
// one record per input line. At most one table is open at a time; every
// operation acts on it. A failing operation goes to the standard error handler
// of the Runtime, which may try it again, let it give up or end the run.
//
// Every table file and index file that the run creates or opens stays held
// by the run (see ScratchFiles) until delete_file() deletes it or the run
// ends, so a table that is closed and opened again is taken back from memory
// as it was written.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/output_file.h"
#include "common/runtime.h"
#include "common/scratch_files.h"
#include "common/table_layout.h"

namespace xy {

// Conditions and actions run with a record current; they read and store that
// record's fields through the table.
using Condition = std::function<bool()>;
using Action = std::function<void()>;

class OpenTable;

class WorkTable {
 public:
  explicit WorkTable(Runtime& rt);
  ~WorkTable();
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;

  // Creates `table` + ".dbf" with the given fields and no records, replacing
  // any such file, and leaves it open.
  void create(const std::string& table, const Layout& layout, Site where = Site::current());
  // Closes the open table, if any, and opens `table` + ".dbf" exclusively.
  void open(const std::string& table, Site where = Site::current());
  // Writes out the open table; nothing when none is open. Its file stays
  // held by the run.
  void close(Site where = Site::current());
  bool is_open() const { return table_ != nullptr; }

  // The file deletion of a scratch file (a table or index file): deletes it
  // when the run holds it and lets it go. Never reports anything.
  void delete_file(const std::string& name);

  // Appends one record, all fields blank, and makes it current.
  void append_blank(Site where = Site::current());

  // One record per CR LF line of `file`: fixed-width, the line laid across the
  // fields; or blank-delimited, one token per field.
  void import_fixed(const std::string& file, Site where = Site::current());
  void import_delimited(const std::string& file, Site where = Site::current());

  // Writes one line per record of the current order that meets `condition`
  // (all when empty) and is not marked deleted: the listed fields (any case),
  // right-trimmed, one blank between, CR LF; one 0x1A after the last line.
  // The output is complete as exported.
  void export_delimited(const std::string& file, const std::vector<std::string>& fields,
                        const Condition& condition = {}, Site where = Site::current());
  // The same for an output that gets a head and a tail, which must be a plain
  // file since it is read back: returned still held, with the number of
  // bytes written into it.
  OutputFile export_to_wrap(const std::string& file, const std::vector<std::string>& fields,
                            const Condition& condition = {}, Site where = Site::current());

  // Runs `action` on every record of the current order that meets `condition`.
  void for_each(const Action& action, const Condition& condition = {},
                Site where = Site::current());
  // Runs `action` on the current record if it meets `condition`.
  void on_current(const Action& action, const Condition& condition = {},
                  Site where = Site::current());

  void mark_deleted(Site where = Site::current());
  void pack(Site where = Site::current());

  void go_top(Site where = Site::current());
  void go_bottom(Site where = Site::current());
  void skip(int step, Site where = Site::current());
  // True at the end position, and when no table is open.
  bool eof() const;
  // Number of the current record; records + 1 at the end position; 0 when no
  // table is open.
  long recno() const;
  bool deleted() const;

  // The field of the current record, full width (blanks at the end position).
  Bytes field(std::string_view name) const;
  // The same bytes where the table holds them, without a copy: they follow
  // later stores, and the view is valid until records are added or removed
  // or the table is closed.
  BytesView field_view(std::string_view name) const;
  // Stores into the field of the current record, cut or blank-padded.
  void store(std::string_view name, BytesView value);
  // Numeric fields: the whole number the field holds / stores one.
  long number_field(std::string_view name) const;
  void store_number(std::string_view name, long value);

  // An index: ascending `key` of each record, ties in record order, kept in
  // the scratch file `index_file`; it becomes the current order.
  void build_index(const std::string& index_file, const std::function<double()>& key,
                   Site where = Site::current());
  // Makes current the first record of the current order that meets `condition`;
  // the end position when none does.
  void locate(const Condition& condition, Site where = Site::current());

  // The layout of the open table (empty when none is open).
  const Layout& layout() const;
  long record_count() const;

  // Closes the open table, writing what it holds, without asking anybody
  // about failures: used when the run ends early.
  void close_quietly();

 private:
  OutputFile export_lines(const std::string& file, const std::vector<std::string>& fields,
                          const Condition& condition, OutputUse use, Site where);
  bool need_table(const char* operation, Site where);
  bool write_out(Site where);
  bool make_index_file(const std::string& index_file, Site where);
  void rebuild_index(Site where);

  Runtime& rt_;
  ScratchFiles files_;
  std::unique_ptr<OpenTable> table_;
  // Tables closed while their files are held, by file name: nobody else can
  // have changed them since.
  std::map<std::string, std::unique_ptr<OpenTable>> closed_;
};

}  // namespace xy
