/*
 * Writes and reads the header of a dBASE file: a 32-byte block with version, date, record count
 * and the two lengths, then one 32-byte descriptor per field and a 0x0D end mark.
 * encode_dbf_header derives both lengths from the layout. parse_dbf_header rebuilds the layout
 * from the descriptors and accepts the header only if the record length recomputed from that
 * layout matches the stored one.
 */
#include "common/dbf_file.h"

#include <cstdint>

namespace xy {
namespace {

// Every multi-byte number of the header is stored little-endian, low byte first.
void put_u16(Bytes& out, std::size_t at, unsigned v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put_u32(Bytes& out, std::size_t at, unsigned long v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

unsigned byte_at(BytesView data, std::size_t at) { return static_cast<unsigned char>(data[at]); }

}  // namespace

// This is the 32-byte block, 32 bytes per field, and two bytes for the 0x0D mark and the zero
// after it; two fields give 32 + 64 + 2 = 98.
std::size_t dbf_header_length(const Layout& layout) { return 32 + 32 * layout.size() + 2; }

// One byte ahead of the fields plus each field's width, so widths 10 and 5 give 16.
std::size_t dbf_record_length(const Layout& layout) {
  std::size_t length = 1;
  for (const FieldDef& f : layout) length += static_cast<std::size_t>(f.width);
  return length;
}

Bytes encode_dbf_header(const Layout& layout, unsigned long record_count, const std::tm& today) {
  Bytes out(dbf_header_length(layout), '\0');
  out[0] = '\x03';
  out[1] = static_cast<char>(today.tm_year);  // years since 1900
  out[2] = static_cast<char>(today.tm_mon + 1);
  out[3] = static_cast<char>(today.tm_mday);
  put_u32(out, 4, record_count);
  put_u16(out, 8, static_cast<unsigned>(dbf_header_length(layout)));
  put_u16(out, 10, static_cast<unsigned>(dbf_record_length(layout)));
  std::size_t at = 32;
  for (const FieldDef& f : layout) {
    // Names longer than 10 bytes are cut, and byte 10 stays zero, which ends the name for the
    // parser.
    for (std::size_t i = 0; i < f.name.size() && i < 10; ++i) out[at + i] = f.name[i];
    out[at + 11] = f.type;
    out[at + 16] = static_cast<char>(f.width & 0xFF);
    // A character field keeps the high byte of its width where a numeric
    // field keeps its decimals.
    out[at + 17] = static_cast<char>(f.type == 'C' ? (f.width >> 8) & 0xFF : f.decimals);
    at += 32;
  }
  out[at] = '\x0D';
  out[at + 1] = '\0';
  return out;
}

bool parse_dbf_header(BytesView data, DbfHeader* header) {
  if (data.size() < 32 || byte_at(data, 0) != 0x03) return false;
  header->record_count = byte_at(data, 4) | byte_at(data, 5) << 8 | byte_at(data, 6) << 16 |
                         static_cast<unsigned long>(byte_at(data, 7)) << 24;
  header->header_length = byte_at(data, 8) | byte_at(data, 9) << 8;
  header->record_length = byte_at(data, 10) | byte_at(data, 11) << 8;
  // A header shorter than 34 bytes cannot hold the block and the end mark, and one longer than the
  // data cannot be read from it.
  if (header->header_length < 34 || header->header_length > data.size()) return false;
  header->layout.clear();
  for (std::size_t at = 32; at + 32 <= header->header_length && byte_at(data, at) != 0x0D;
       at += 32) {
    FieldDef f;
    for (std::size_t i = 0; i < 11 && data[at + i] != '\0'; ++i) f.name.push_back(data[at + i]);
    f.type = data[at + 11];
    f.width = static_cast<int>(byte_at(data, at + 16));
    if (f.type == 'C') {
      f.width += 256 * static_cast<int>(byte_at(data, at + 17));
    } else {
      f.decimals = static_cast<int>(byte_at(data, at + 17));
    }
    header->layout.push_back(f);
  }
  // An empty layout, or a stored record length that the field widths do not add up to, makes the
  // header invalid, though `header` is filled in even then.
  return !header->layout.empty() && dbf_record_length(header->layout) == header->record_length;
}

}  // namespace xy
