/*
 * Keeps one current table in memory: read_table loads a dbf file whole into a flat record buffer,
 * and a position cursor walks it in record order or, after build_index, in the order of a width
 * index. Edits only change memory and set dirty; write_out then rewrites the whole file. close
 * parks the table in closed_ under its file name, and a later open of that name takes it back
 * without reading the disk. Failures go to rt_.fail, and the create, open and import loops retry
 * until the handler answers Choice::Default.
 */
#include "common/work_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <numeric>

#include "common/crlf_lines.h"
#include "common/dbf_file.h"
#include "common/os_error.h"
#include "common/record_buffer.h"
#include "common/signals.h"
#include "common/text.h"

namespace xy {
namespace {

// Driver names in error messages.
constexpr const char* kTableDriver = "TABLE";
constexpr const char* kFixedTextDriver = "FIXTEXT";
constexpr const char* kDelimitedTextDriver = "DELIMTEXT";
constexpr const char* kCommandLayer = "WORKAREA";

// Table records and export text are written in pieces of at most 1 MiB.
constexpr std::size_t kWriteChunk = 1 << 20;

TableError create_error(const char* driver, const std::string& file, const char* operation,
                        int err, int subcode = 1004) {
  // The errno is converted by dos_error_code. Index creation passes subcode 1006 instead of 1004.
  return {driver, subcode, "Create error", file, operation, dos_error_code(err), true, true};
}

TableError open_error(const char* driver, const std::string& file, const char* operation,
                      int err) {
  return {driver, 1001, "Open error", file, operation, dos_error_code(err), true, true};
}

TableError write_error(const char* driver, const std::string& file, const char* operation,
                       int err) {
  return {driver, 1011, "Write error", file, operation, dos_error_code(err), false, false};
}

std::tm today() {
  std::time_t now = std::time(nullptr);
  std::tm tm = {};
  // This date is stamped into the header on every write of the table.
  localtime_r(&now, &tm);
  return tm;
}

// Only ASCII a to z change; every other byte is returned as is.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Field names compare without regard to case.
bool same_name(BytesView a, BytesView b) {
  // The four-iterator std::equal makes names of different lengths unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

struct FieldSlot {
  FieldDef def;
  // The first field starts at 1 because byte 0 of each record is the deletion flag.
  std::size_t offset;  // within the record, after the deletion flag
};

class OpenTable {
 public:
  std::string file_name;
  DiskFile* file = nullptr;  // held by the run's scratch files
  Layout layout;
  std::vector<FieldSlot> fields;
  std::size_t record_length = 1;
  RecordBuffer records;  // record_count * record_length bytes
  // A whole record of spaces; field_view slices it to the field width, so every field reads blank
  // at the end position.
  Bytes blank_record;     // what the fields read at the end position
  long record_count = 0;
  bool dirty = false;

  // Current order: record-number order, or the width index.
  bool indexed = false;
  std::vector<std::uint32_t> order;
  std::string index_file;
  std::function<double()> key;
  DiskFile* index = nullptr;  // held by the run's scratch files

  // In index order this counts places in order, not record numbers; physical maps it to a record.
  long position = 0;  // in the current order; record_count at the end position

  // Widths 10 and 5 give offsets 1 and 11 and a record length of 16.
  void set_layout(const Layout& l) {
    layout = l;
    fields.clear();
    std::size_t offset = 1;
    for (const FieldDef& f : l) {
      fields.push_back({f, offset});
      offset += static_cast<std::size_t>(f.width);
    }
    record_length = offset;
    blank_record.assign(record_length, ' ');
  }

  bool at_end() const { return position >= record_count; }
  // Needs pos below record_count, since order has exactly record_count entries after a rebuild.
  long physical(long pos) const { return indexed ? static_cast<long>(order[pos]) : pos; }
  char* record(long physical_index) { return records.data() + physical_index * record_length; }
  const char* record(long physical_index) const {
    return records.data() + physical_index * record_length;
  }
  char* current() { return at_end() ? nullptr : record(physical(position)); }

  // A linear search; when two names differ only in case, the first one wins.
  const FieldSlot* find(BytesView name) const {
    for (const FieldSlot& s : fields) {
      if (same_name(s.def.name, name)) return &s;
    }
    return nullptr;
  }

  // Only the buffer grows. order is untouched, so an indexed caller must rebuild the index.
  void append_blank() {
    records.append(record_length, ' ');
    ++record_count;
    dirty = true;
  }
};

namespace {

bool read_exactly(DiskFile& file, char* data, std::size_t size, int* err) {
  std::size_t got = 0;
  while (got < size) {
    long n = file.read(data + got, size - got, err);
    // An end of file (0) fails just as an error does; err is set only by file.read.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads a table file from its start: the header, then the records straight
// into place.
std::unique_ptr<OpenTable> read_table(DiskFile& file, int* err) {
  // The header length is little-endian in bytes 8 and 9: 0x61 0x00 gives 97. A file shorter than
  // 32 bytes is read as far as it goes and then rejected.
  if (!file.seek(0, err)) return nullptr;
  const long long size = file.size();
  Bytes head(static_cast<std::size_t>(std::min<long long>(size, 32)), '\0');
  if (!read_exactly(file, head.data(), head.size(), err) || head.size() < 32) return nullptr;
  const std::size_t header_length = static_cast<unsigned char>(head[8]) |
                                    static_cast<unsigned char>(head[9]) << 8;
  if (header_length < 32 || static_cast<long long>(header_length) > size) return nullptr;
  // resize keeps the 32 bytes already read and makes room for the rest of the header.
  head.resize(header_length);
  if (!read_exactly(file, head.data() + 32, header_length - 32, err)) return nullptr;
  DbfHeader header;
  if (!parse_dbf_header(head, &header)) return nullptr;
  auto t = std::make_unique<OpenTable>();
  t->set_layout(header.layout);
  const std::size_t available =
      static_cast<std::size_t>(size - static_cast<long long>(header_length)) / t->record_length;
  t->record_count = static_cast<long>(std::min<std::size_t>(available, header.record_count));
  t->records.resize(static_cast<std::size_t>(t->record_count) * t->record_length);
  if (!read_exactly(file, t->records.data(), t->records.size(), err)) return nullptr;
  return t;
}

}  // namespace

WorkTable::WorkTable(Runtime& rt) : rt_(rt), files_(rt.disk()) {}

WorkTable::~WorkTable() = default;

// The cancel poll comes first, so each guarded command is a cancel point even with no table open.
bool WorkTable::need_table(const char* operation, Site where) {
  rt_.poll_cancel(where);
  if (table_) return true;
  rt_.fail({kCommandLayer, 2001, "Workarea not in use", "", operation, 0, false, false},
           where);
  return false;
}

// Closes the current table, writing it out if it is dirty. A table parked under the same name is
// dropped so that the new layout wins. dirty is set so that write_out puts a header and a mark
// into the new file even with no records.
void WorkTable::create(const std::string& table, const Layout& layout, Site where) {
  rt_.poll_cancel(where);
  close(where);
  const std::string name = table + ".dbf";
  closed_.erase(name);
  for (;;) {
    int err = 0;
    if (DiskFile* file = files_.create(name, &err)) {
      table_ = std::make_unique<OpenTable>();
      table_->file_name = name;
      table_->file = file;
      table_->set_layout(layout);
      table_->dirty = true;
      write_out(where);
      return;
    }
    if (rt_.fail(create_error(kTableDriver, name, "TABLE_CREATE", err), where) == Choice::Default)
      return;
  }
}

void WorkTable::open(const std::string& table, Site where) {
  rt_.poll_cancel(where);
  close(where);
  const std::string name = table + ".dbf";
  // A parked table comes back as it was, with its records, at position 0 and without its index.
  auto closed = closed_.find(name);
  if (closed != closed_.end()) {
    table_ = std::move(closed->second);
    closed_.erase(closed);
    return;
  }
  for (;;) {
    int err = 0;
    // Taken before the open, so a failed parse releases only a file that this attempt took hold
    // of.
    const bool held_before = files_.holds(name);
    if (DiskFile* file = files_.open(name, &err)) {
      if (std::unique_ptr<OpenTable> t = read_table(*file, &err)) {
        t->file_name = name;
        t->file = file;
        table_ = std::move(t);
        return;
      }
      // What is no table is no file of this run's either.
      if (!held_before) files_.let_go(name);
    }
    // A malformed header sets no errno, so the handler then sees the code made from 0.
    if (rt_.fail(open_error(kTableDriver, name, "TABLE_OPEN", err), where) == Choice::Default)
      return;
  }
}

namespace {

// Header, records and the closing 0x1A, from the start of the file.
bool write_table_file(OpenTable& t, int* err) {
  // Truncating first keeps a table shrunk by pack from leaving old bytes behind. Writing stops at
  // the first failure, and the mark is written only after every record.
  Bytes header = encode_dbf_header(t.layout, static_cast<unsigned long>(t.record_count), today());
  bool ok = t.file->truncate(0, err) && t.file->write(header.data(), header.size(), err) ==
                                            header.size();
  for (std::size_t at = 0; ok && at < t.records.size(); at += kWriteChunk) {
    std::size_t n = std::min(kWriteChunk, t.records.size() - at);
    ok = t.file->write(t.records.data() + at, n, err) == n;
  }
  return ok && t.file->write("\x1A", 1, err) == 1;
}

}  // namespace

// Needs a table. create and close call it.
bool WorkTable::write_out(Site where) {
  OpenTable& t = *table_;
  if (!t.dirty) return true;
  int err = 0;
  const bool ok = write_table_file(t, &err);
  t.dirty = false;  // after a failure nothing more to try: the handler offers Quit alone
  if (!ok) rt_.fail(write_error(kTableDriver, t.file_name, "TABLE_WRITE", err), where);
  return ok;
}

// The parked entry replaces any earlier one under the same name. The index pointer and order are
// dropped, so after a reopen the table is in record order until build_index runs again.
void WorkTable::close(Site where) {
  if (!table_) return;
  write_out(where);
  table_->indexed = false;
  table_->order.clear();
  table_->index = nullptr;
  table_->position = 0;
  const std::string name = table_->file_name;
  closed_[name] = std::move(table_);
}

// Reports nothing to the handler and parks nothing; a failed write is ignored.
void WorkTable::close_quietly() {
  if (!table_) return;
  int err = 0;
  try {
    if (table_->dirty) write_table_file(*table_, &err);
  } catch (const std::bad_alloc&) {
    // The run is ending for lack of memory; the records stay as last written.
  }
  table_.reset();
}

void WorkTable::delete_file(const std::string& name) {
  closed_.erase(name);
  // The current table goes without being written when the deleted file is its table or its index.
  if (table_ && (table_->file_name == name || (table_->index && table_->index_file == name))) {
    table_.reset();
  }
  files_.remove(name);
}

// Without an index the cursor lands on the new record. With one, the rebuild resets the position
// to 0, and the find puts it back. For example, with added = 4 and order [2,4,0,1,3], the position
// becomes 1.
void WorkTable::append_blank(Site where) {
  if (!need_table("TABLE_APPEND", where)) return;
  OpenTable& t = *table_;
  t.append_blank();
  const auto added = static_cast<std::uint32_t>(t.record_count - 1);
  if (!t.indexed) {
    t.position = added;
    return;
  }
  // The new record takes its place in the width order.
  rebuild_index(where);
  t.position = std::find(t.order.begin(), t.order.end(), added) - t.order.begin();
}

namespace {

// Appends one record per line of `file`, laid out by `fill`. A file that
// cannot be read leaves the table as it was and goes to the handler; false
// when the handler let the import give up.
template <typename Fill>
bool import_lines(Runtime& rt, OpenTable& t, const std::string& file, const char* driver,
                  const char* operation, Site where, Fill&& fill) {
  // The count and dirty flag are saved before each attempt, so lines appended by a failed read are
  // rolled back before the handler is asked. Cancel is polled only when it has been requested,
  // which keeps the cost per line low.
  for (;;) {
    const long count = t.record_count;
    const bool dirty = t.dirty;
    int err = 0;
    const bool read = read_crlf_lines(rt.disk(), file, &err, [&](BytesView line) {
      if (cancel_requested()) rt.poll_cancel(where);
      t.append_blank();
      fill(t.record(t.record_count - 1), line);
    });
    if (read) return true;
    t.records.resize(static_cast<std::size_t>(count) * t.record_length);
    t.record_count = count;
    t.dirty = dirty;
    if (rt.fail(open_error(driver, file, operation, err), where) == Choice::Default) return false;
  }
}

}  // namespace

// Each line covers the field area from byte 1 and is cut to the record width. With record length
// 16, a 20-byte line keeps 15 bytes, and a shorter line leaves the rest blank.
void WorkTable::import_fixed(const std::string& file, Site where) {
  if (!need_table("IMPORT_FIXED", where)) return;
  OpenTable& t = *table_;
  const std::size_t width = t.record_length - 1;
  const bool imported = import_lines(rt_, t, file, kFixedTextDriver, "IMPORT_FIXED", where,
                                     [&](char* record, BytesView line) {
                                       std::memcpy(record + 1, line.data(),
                                                   std::min(width, line.size()));
                                     });
  if (!imported) return;
  if (t.indexed) rebuild_index(where);
  go_top(where);
}

void WorkTable::import_delimited(const std::string& file, Site where) {
  if (!need_table("IMPORT_DELIMITED", where)) return;
  OpenTable& t = *table_;
  const bool imported = import_lines(
      rt_, t, file, kDelimitedTextDriver, "IMPORT_DELIMITED", where,
      [&](char* record, BytesView line) {
        // Words are split on runs of spaces and filled into fields in layout order; extra words
        // are dropped. For "  AB  CDE" with widths 1 and 5, the first field gets "A" and the
        // second "CDE", with the rest blank.
        std::size_t at = 0;
        for (const FieldSlot& slot : t.fields) {
          while (at < line.size() && line[at] == ' ') ++at;
          if (at == line.size()) break;
          std::size_t end = line.find(' ', at);
          if (end == BytesView::npos) end = line.size();
          std::size_t n = std::min(end - at, static_cast<std::size_t>(slot.def.width));
          std::memcpy(record + slot.offset, line.data() + at, n);
          at = end;
        }
      });
  if (!imported) return;
  if (t.indexed) rebuild_index(where);
  go_top(where);
}

void WorkTable::export_delimited(const std::string& file, const std::vector<std::string>& fields,
                                 const Condition& condition, Site where) {
  export_lines(file, fields, condition, OutputUse::WrittenOnce, where);
}

OutputFile WorkTable::export_to_wrap(const std::string& file,
                                     const std::vector<std::string>& fields,
                                     const Condition& condition, Site where) {
  // The OutputFile keeps the open file and the bytes written, which read_written can compare
  // against.
  return export_lines(file, fields, condition, OutputUse::ReadBack, where);
}

OutputFile WorkTable::export_lines(const std::string& file, const std::vector<std::string>& fields,
                                   const Condition& condition, OutputUse use, Site where) {
  if (!need_table("EXPORT_DELIMITED", where)) return OutputFile(file, nullptr);
  std::unique_ptr<DiskFile> out;
  for (;;) {
    int err = 0;
    out = rt_.disk().create_exclusive(file, use, &err);
    if (out) break;
    if (rt_.fail(create_error(kDelimitedTextDriver, file, "EXPORT_DELIMITED", err), where) ==
        Choice::Default)
      return OutputFile(file, nullptr);
  }
  std::vector<const FieldSlot*> slots;
  // A name that matches no field gives a null slot, which adds nothing to a line.
  for (const std::string& name : fields) slots.push_back(table_->find(name));

  Bytes buffer;
  bool wrote_line = false;
  long long written = 0;
  // The mark goes into the final flush only, and only when at least one line was written, so an
  // export with no lines stays zero bytes. A failed write is reported, and the loop goes on.
  auto flush = [&](bool last) {
    if (last && wrote_line) buffer.push_back('\x1A');
    int err = 0;
    if (!buffer.empty() && out->write(buffer.data(), buffer.size(), &err) != buffer.size()) {
      rt_.fail(write_error(kDelimitedTextDriver, file, "EXPORT_DELIMITED", err), where);
    }
    written += static_cast<long long>(buffer.size());
    buffer.clear();
  };
  // The walk goes through go_top and skip, so it follows the index when there is one and leaves
  // the cursor at the end position.
  for (go_top(where); !eof(); skip(1, where)) {
    if (condition && !condition()) continue;
    const char* record = table_->current();
    if (record[0] == kDeletedRecord) continue;
    // Marks where this line starts, so that a space goes only between values of the same line.
    std::size_t line_start = buffer.size();
    for (const FieldSlot* slot : slots) {
      if (!slot) continue;
      BytesView value(record + slot->offset, static_cast<std::size_t>(slot->def.width));
      if (buffer.size() != line_start) buffer.push_back(' ');
      buffer.append(value.substr(0, right_trimmed_length(value)));
    }
    buffer.append("\r\n");
    wrote_line = true;
    if (buffer.size() >= kWriteChunk) flush(false);
  }
  flush(true);
  return OutputFile(file, std::move(out), written);
}

// The condition is evaluated with the cursor on each record in turn; the cursor ends at the end
// position.
void WorkTable::for_each(const Action& action, const Condition& condition, Site where) {
  if (!need_table("RECORD_ACTION", where)) return;
  for (go_top(where); !eof(); skip(1, where)) {
    if (!condition || condition()) action();
  }
}

void WorkTable::on_current(const Action& action, const Condition& condition, Site where) {
  if (!need_table("RECORD_ACTION", where)) return;
  if (eof()) return;
  if (!condition || condition()) action();
}

// Only the flag changes; the record stays until pack.
void WorkTable::mark_deleted(Site where) {
  if (!need_table("MARK_DELETED", where)) return;
  if (char* record = table_->current()) {
    record[0] = kDeletedRecord;
    table_->dirty = true;
  }
}

// Compacts in place and keeps the order. With flags on records 1 and 3 of 5, records 0, 2 and 4
// become 0, 1 and 2.
void WorkTable::pack(Site where) {
  if (!need_table("PACK", where)) return;
  OpenTable& t = *table_;
  std::size_t kept = 0;
  for (long i = 0; i < t.record_count; ++i) {
    const char* record = t.record(i);
    if (record[0] == kDeletedRecord) continue;
    if (kept != static_cast<std::size_t>(i)) {
      std::memmove(t.record(static_cast<long>(kept)), record, t.record_length);
    }
    ++kept;
  }
  t.records.resize(kept * t.record_length);
  t.record_count = static_cast<long>(kept);
  t.dirty = true;
  if (t.indexed) rebuild_index(where);
  go_top(where);
}

void WorkTable::go_top(Site where) {
  if (!need_table("GO_TOP", where)) return;
  table_->position = 0;
}

void WorkTable::go_bottom(Site where) {
  if (!need_table("GO_BOTTOM", where)) return;
  // For an empty table, 0 equals record_count, which is the end position.
  table_->position = table_->record_count == 0 ? 0 : table_->record_count - 1;
}

void WorkTable::skip(int step, Site where) {
  if (cancel_requested()) rt_.poll_cancel(where);
  if (!table_) {
    need_table("SKIP", where);
    return;
  }
  OpenTable& t = *table_;
  if (step > 0) {
    // The position is clamped to [0, record_count]: skip(-1) from the end position reaches the
    // last record, and step 0 does not move.
    t.position = std::min<long>(t.position + step, t.record_count);
  } else if (step < 0) {
    // From the first record, skip -1 stays there.
    t.position = std::max<long>(t.position + step, 0);
  }
}

bool WorkTable::eof() const { return !table_ || table_->at_end(); }

long WorkTable::recno() const {
  if (!table_) return 0;
  // At the end position the count plus one is returned: 3 records give 4.
  if (table_->at_end()) return table_->record_count + 1;
  // A record number, not a place in the index order.
  return table_->physical(table_->position) + 1;
}

bool WorkTable::deleted() const {
  if (!table_ || table_->at_end()) return false;
  return table_->record(table_->physical(table_->position))[0] == kDeletedRecord;
}

Bytes WorkTable::field(std::string_view name) const { return Bytes(field_view(name)); }

BytesView WorkTable::field_view(std::string_view name) const {
  if (!table_) return BytesView();
  const FieldSlot* slot = table_->find(name);
  if (!slot) return BytesView();
  const std::size_t width = static_cast<std::size_t>(slot->def.width);
  // Gives an empty view for an unknown name or when no table is open.
  if (table_->at_end()) return BytesView(table_->blank_record).substr(0, width);
  return BytesView(table_->record(table_->physical(table_->position)) + slot->offset, width);
}

// Ignored at the end position or for an unknown name. In a width-5 field, "AB" becomes "AB   ",
// and a longer value is cut to 5 bytes.
void WorkTable::store(std::string_view name, BytesView value) {
  if (!table_ || table_->at_end()) return;
  const FieldSlot* slot = table_->find(name);
  if (!slot) return;
  const std::size_t width = static_cast<std::size_t>(slot->def.width);
  char* at = table_->record(table_->physical(table_->position)) + slot->offset;
  std::size_t n = std::min(width, value.size());
  // The value may be a view of the record itself.
  std::memmove(at, value.data(), n);
  std::memset(at + n, ' ', width - n);
  table_->dirty = true;
}

// Reads an optional '-' and then digits up to the first non-digit: "-42" gives -42, "7x" gives 7,
// and an empty field gives 0.
long WorkTable::number_field(std::string_view name) const {
  Bytes text = full_trim(field_view(name));
  long value = 0;
  bool negative = !text.empty() && text[0] == '-';
  for (std::size_t i = negative ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

void WorkTable::store_number(std::string_view name, long value) {
  if (!table_) return;
  const FieldSlot* slot = table_->find(name);
  if (!slot) return;
  Bytes digits = std::to_string(value);
  // A number too wide for its field is stored as all asterisks: 1234 in width 3 gives "***".
  if (digits.size() > static_cast<std::size_t>(slot->def.width))
    digits.assign(static_cast<std::size_t>(slot->def.width), '*');
  store(name, left_pad(digits, slot->def.width));
}

// The old index is dropped first, so when creation gives up the table stays in record order. The
// cursor goes to the top either way.
void WorkTable::build_index(const std::string& index_file, const std::function<double()>& key,
                            Site where) {
  if (!need_table("INDEX_CREATE", where)) return;
  OpenTable& t = *table_;
  t.indexed = false;
  t.index = nullptr;
  if (make_index_file(index_file, where)) {
    t.index_file = index_file;
    t.key = key;
    rebuild_index(where);
  }
  go_top(where);
}

// Creates the index file empty and holds it for the index; the file stays
// the run's until it deletes it, so it is never opened a second time. False
// when the handler let the creation give up.
bool WorkTable::make_index_file(const std::string& index_file, Site where) {
  for (;;) {
    int err = 0;
    table_->index = files_.create(index_file, &err);
    if (table_->index) return true;
    // Subcode 1006 sets index creation apart from the table's 1004.
    if (rt_.fail(create_error(kTableDriver, index_file, "INDEX_CREATE", err, 1006), where) ==
        Choice::Default)
      return false;
  }
}

// Sorts the records by their keys (ties in record order) and writes the order
// to the index file: a count and the record numbers, 32-bit little-endian.
void WorkTable::rebuild_index(Site where) {
  OpenTable& t = *table_;
  std::vector<double> keys(static_cast<std::size_t>(t.record_count));
  // With indexed cleared, physical(position) equals position, so key() sees each record in record
  // order as the position steps through them.
  t.indexed = false;
  for (t.position = 0; t.position < t.record_count; ++t.position)
    keys[static_cast<std::size_t>(t.position)] = t.key();
  t.order.resize(static_cast<std::size_t>(t.record_count));
  std::iota(t.order.begin(), t.order.end(), 0u);
  // Keys [3,1,3] give order [1,0,2]; the stable sort keeps the two 3s in record order.
  std::stable_sort(t.order.begin(), t.order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  t.indexed = true;
  t.position = 0;

  Bytes image;
  image.reserve(4 + 4 * t.order.size());
  auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(static_cast<std::uint32_t>(t.order.size()));
  // Record numbers in the file start at 1, so that order is written as the count 3 followed by 2,
  // 1, 3.
  for (std::uint32_t r : t.order) put(r + 1);
  int err = 0;
  // Truncating first keeps a shorter order from leaving bytes of an older index behind.
  if (!t.index->truncate(0, &err) ||
      t.index->write(image.data(), image.size(), &err) != image.size()) {
    rt_.fail(write_error(kTableDriver, t.index_file, "INDEX_WRITE", err), where);
  }
}

void WorkTable::locate(const Condition& condition, Site where) {
  if (!need_table("LOCATE", where)) return;
  // The cursor stops on the first record that matches, or ends at the end position when none does.
  for (go_top(where); !eof(); skip(1, where)) {
    if (condition()) return;
  }
}

const Layout& WorkTable::layout() const {
  // A static empty layout keeps the returned reference valid when no table is open.
  static const Layout kNone;
  return table_ ? table_->layout : kNone;
}

long WorkTable::record_count() const { return table_ ? table_->record_count : 0; }

}  // namespace xy
