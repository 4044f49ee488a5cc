/*
 * Checks that table-file headers are encoded and parsed correctly for the converters' fixed
 * layouts. Lengths are checked three ways: through dbf_header_length and dbf_record_length, and
 * through the little-endian words at offsets 8 and 10 of an encoded header. One whole header is
 * compared byte for byte, and the descriptor bytes of the others are spot-checked. Parsing is
 * checked as the inverse of encoding for every layout, and against inputs that are no table file.
 * Every header carries the fixed date from some_day, so its bytes are reproducible.
 */
#include "common/dbf_file.h"

#include <gtest/gtest.h>

#include <string>

namespace xy {
namespace {

// The layouts of the converters' work tables and of the structure file, as
// the converters' settings give them.
const Layout kPelvaro = {
    {"LINE", 'C', 256, 0}, {"SUBSTI", 'C', 10, 0}, {"NAME", 'C', 70, 0}, {"DEC_NO", 'C', 4, 0}};
const Layout kMolvent = {{"LINE", 'C', 256, 0}, {"WIDTH", 'C', 3, 0}, {"NAME", 'C', 60, 0}};
const Layout kBrisvaj = {{"PSNAME", 'C', 256, 0}, {"XYCHRNO", 'C', 27, 0}, {"XYCODE", 'C', 20, 0}};
const Layout kFenwopt = {{"INPUT", 'C', 80, 0}, {"CHRNO", 'C', 4, 0}, {"OUTPUT", 'C', 80, 0}};
const Layout kStructure = {{"FIELD_NAME", 'C', 10, 0},
                           {"FIELD_TYPE", 'C', 1, 0},
                           {"FIELD_LEN", 'N', 3, 0},
                           {"FIELD_DEC", 'N', 3, 0}};

std::tm some_day() {
  std::tm day = {};
  day.tm_year = 125;  // 2025
  day.tm_mon = 2;     // March
  day.tm_mday = 7;
  return day;
}

unsigned byte(const Bytes& b, std::size_t at) { return static_cast<unsigned char>(b.at(at)); }
// Little-endian, low byte first: the bytes 0x40 0x01 read as 320.
unsigned u16(const Bytes& b, std::size_t at) { return byte(b, at) | byte(b, at + 1) << 8; }

struct LengthCase {
  const char* name;
  const Layout* layout;
  unsigned header_length;
  unsigned record_length;
};

// Header length is 32 + 32 per field + 2, so 130 for three fields and 162 for four. Record length
// is 1 plus the widths, e.g. Pelvaro's 1 + 256 + 10 + 70 + 4 = 341.
const LengthCase kLengths[] = {
    {"pelvaro", &kPelvaro, 162, 341},    {"molvent", &kMolvent, 130, 320},
    {"brisvaj", &kBrisvaj, 130, 304},    {"fenwopt", &kFenwopt, 130, 165},
    {"structure", &kStructure, 162, 18},
};

TEST(DbfFile, HeaderAndRecordLengthsOfEveryLayout) {
  for (const LengthCase& c : kLengths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dbf_header_length(*c.layout), c.header_length);
    EXPECT_EQ(dbf_record_length(*c.layout), c.record_length);
    const Bytes header = encode_dbf_header(*c.layout, 0, some_day());
    ASSERT_EQ(header.size(), c.header_length);
    EXPECT_EQ(u16(header, 8), c.header_length);
    EXPECT_EQ(u16(header, 10), c.record_length);
  }
}

// The whole header of Molvent's table, written out byte by byte.
TEST(DbfFile, HeaderBytesOfMolventsTable) {
  Bytes expected(130, '\0');
  expected[0] = 0x03;
  // Bytes 1 to 3 hold tm_year as it stands, tm_mon plus one and the day, so 125, 3, 7.
  expected[1] = 125;
  expected[2] = 3;
  expected[3] = 7;
  expected[4] = 0x39;  // 0x00030039 records = 196665
  expected[5] = 0x00;
  expected[6] = 0x03;
  expected[7] = 0x00;
  // 130 fits in the low byte, so byte 9 stays zero.
  expected[8] = static_cast<char>(130);
  expected[10] = 0x40;  // 320 = 0x0140
  expected[11] = 0x01;
  // The name lands in zero-filled bytes, so a shorter name stays padded with zeros; a character
  // width is split across bytes 16 and 17.
  auto descriptor = [&](std::size_t at, const std::string& name, char width_low, char width_high) {
    expected.replace(at, name.size(), name);
    expected[at + 11] = 'C';
    expected[at + 16] = width_low;
    expected[at + 17] = width_high;
  };
  // Width 256 is 0x0100: the low byte is zero and the high byte is one.
  descriptor(32, "LINE", 0x00, 0x01);
  descriptor(64, "WIDTH", 3, 0);
  descriptor(96, "NAME", 60, 0);
  expected[128] = 0x0D;
  expected[129] = 0x00;

  EXPECT_EQ(encode_dbf_header(kMolvent, 196665, some_day()), expected);
}

TEST(DbfFile, DescriptorsOfTheStructureFile) {
  const Bytes header = encode_dbf_header(kStructure, 4, some_day());
  // FIELD_NAME fills ten of the eleven name bytes; the eleventh stays 0x00.
  EXPECT_EQ(header.substr(32, 11), Bytes("FIELD_NAME\0", 11));
  EXPECT_EQ(header[32 + 11], 'C');
  EXPECT_EQ(byte(header, 32 + 16), 10u);
  EXPECT_EQ(byte(header, 32 + 17), 0u);
  EXPECT_EQ(header.substr(96, 11), Bytes("FIELD_LEN\0\0", 11));
  EXPECT_EQ(header[96 + 11], 'N');
  EXPECT_EQ(byte(header, 96 + 16), 3u);
  EXPECT_EQ(byte(header, 96 + 17), 0u);  // decimals
  EXPECT_EQ(header[128 + 11], 'N');
  EXPECT_EQ(header.substr(160), Bytes("\x0D\0", 2));
  // Everything between the meaningful bytes of a descriptor is zero.
  for (std::size_t at = 32; at < 160; at += 32) {
    SCOPED_TRACE(at);
    EXPECT_EQ(header.substr(at + 12, 4), Bytes(4, '\0'));
    EXPECT_EQ(header.substr(at + 18, 14), Bytes(14, '\0'));
  }
  EXPECT_EQ(header.substr(12, 20), Bytes(20, '\0'));
}

// For an 'N' field byte 17 holds the decimals, 2 here, while the width 9 sits in byte 16 alone.
TEST(DbfFile, NumericFieldKeepsItsDecimalsInByte17) {
  const Layout layout = {{"AMOUNT", 'N', 9, 2}};
  const Bytes header = encode_dbf_header(layout, 0, some_day());
  EXPECT_EQ(byte(header, 32 + 16), 9u);
  EXPECT_EQ(byte(header, 32 + 17), 2u);
}

TEST(DbfFile, ParseGivesBackWhatWasWritten) {
  for (const LengthCase& c : kLengths) {
    SCOPED_TRACE(c.name);
    DbfHeader parsed;
    // 70000 exceeds 65535, so the count reaches beyond the two low count bytes.
    ASSERT_TRUE(parse_dbf_header(encode_dbf_header(*c.layout, 70000, some_day()), &parsed));
    EXPECT_EQ(parsed.record_count, 70000u);
    EXPECT_EQ(parsed.header_length, c.header_length);
    EXPECT_EQ(parsed.record_length, c.record_length);
    ASSERT_EQ(parsed.layout.size(), c.layout->size());
    for (std::size_t i = 0; i < parsed.layout.size(); ++i) {
      EXPECT_EQ(parsed.layout[i].name, (*c.layout)[i].name);
      EXPECT_EQ(parsed.layout[i].type, (*c.layout)[i].type);
      // A width of 256 survives only if the parser reads byte 17 as its high byte for these 'C'
      // fields.
      EXPECT_EQ(parsed.layout[i].width, (*c.layout)[i].width);  // 256 included
      EXPECT_EQ(parsed.layout[i].decimals, (*c.layout)[i].decimals);
    }
  }
}

TEST(DbfFile, ParseRejectsWhatIsNoTableFile) {
  const Bytes good = encode_dbf_header(kFenwopt, 1, some_day());
  DbfHeader parsed;
  EXPECT_FALSE(parse_dbf_header("", &parsed));
  EXPECT_FALSE(parse_dbf_header("C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\r\n", &parsed));
  // 100 bytes stop short of the 130-byte header.
  EXPECT_FALSE(parse_dbf_header(good.substr(0, 100), &parsed));  // cut short

  Bytes other_version = good;
  other_version[0] = 0x83;
  EXPECT_FALSE(parse_dbf_header(other_version, &parsed));

  Bytes wrong_record_length = good;
  // 100 no longer matches 1 + 80 + 4 + 80 = 165, the record length the descriptors give.
  wrong_record_length[10] = 100;
  EXPECT_FALSE(parse_dbf_header(wrong_record_length, &parsed));

  Bytes no_fields = good.substr(0, 32) + "\x0D";
  // A header length of 33 leaves room for no descriptor, and no field count gives 33 under 32 + 32
  // per field + 2.
  no_fields[8] = 33;
  EXPECT_FALSE(parse_dbf_header(no_fields, &parsed));
}

}  // namespace
}  // namespace xy
