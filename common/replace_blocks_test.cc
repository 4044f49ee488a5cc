/*
 * Checks each fixed block of the replace routine against its bytes written out in hex, so that a
 * slip in an escape or a split literal shows as a failing test rather than as a wrong file. The
 * merge loop is checked line by line, and the last test checks how the routine's tail joins up.
 */
#include "common/replace_blocks.h"

#include <gtest/gtest.h>

#include <sstream>

namespace xy {
namespace {

// "FF 82 AB" -> the three bytes 0xFF 0x82 0xAB.
Bytes from_hex(const char* hex) {
  // Reads whitespace-separated hex tokens, upper or lower case, until the first token that is not
  // hex.
  std::istringstream in(hex);
  Bytes bytes;
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

const char kStartHex[] =
    "FF 82 AB 65 73 20 31 FF 82 7F FF 81 AD FF 80 F1 3B 2A 3B";
const char kTailOpeningHex[] =
    "FF 80 F1 FF 82 AB 73 65 20 20 53 57 3D FF 82 7F 3B 2A 3B";
const char kMergeLine1Hex[] =
    "AE 4C 42 62 AF FF 82 AB 73 65 2F 66 20 20 3D FF C0 B3 FF C0 CE FF C0 9B "
    "FF 82 7F AE 49 46 40 6E 6F 74 28 AE 45 52 AF 29 AF FF 81 3D FF 80 6B "
    "3B 2A 3B";
const char kMergeLine2Hex[] =
    "FF 82 AB 73 65 20 20 FF C0 9B FF 82 7F FF 82 47 AE 53 56 30 31 AF FF 82 "
    "95 FF 81 3D FF 82 AB 63 68 20 20 AE 50 56 30 31 AF 20 AE 50 56 30 31 AF "
    "FF 82 7F FF 82 AB 77 61 69 74 FF 82 7F 3B 2A 3B";
const char kMergeLine3Hex[] =
    "AE 53 58 30 32 2C AE 56 41 24 57 43 AF AF AE 49 46 AE 50 56 30 32 AF 3E "
    "31 AF AE 53 58 30 32 2C AE 50 56 30 32 AF 2D 31 AF FF 82 AB 63 68 2F AE "
    "50 56 30 32 AF 20 20 AE 50 56 30 31 AF FF 82 7F 3B 2A 3B";
const char kMergeLine4Hex[] =
    "FF 82 AB 77 61 69 74 FF 82 7F AE 45 49 AF AE 47 4C 62 AF AE 45 49 AF FF "
    "80 F1";
const char kEndHex[] = "AE 50 52 44 6F 6E 65 AF AE 45 58 AF";

TEST(ReplaceBlocksTest, HexParserReadsEveryByte) {
  // The zero byte in the middle checks that from_hex keeps it, which is why the expected value is
  // built with an explicit length of 4.
  EXPECT_EQ(from_hex("FF 00 3b 1A"), Bytes("\xFF\0;\x1A", 4));
}

TEST(ReplaceBlocksTest, StartBlock) {
  EXPECT_EQ(kStartBlock.size(), 19u);
  EXPECT_EQ(kStartBlock, from_hex(kStartHex));
}

TEST(ReplaceBlocksTest, TailOpeningLine) {
  EXPECT_EQ(kTailOpeningLine.size(), 19u);
  EXPECT_EQ(kTailOpeningLine, from_hex(kTailOpeningHex));
}

TEST(ReplaceBlocksTest, MergeLoopIsFourLinesJoinedByCrLf) {
  const Bytes line1 = from_hex(kMergeLine1Hex);
  const Bytes line2 = from_hex(kMergeLine2Hex);
  const Bytes line3 = from_hex(kMergeLine3Hex);
  const Bytes line4 = from_hex(kMergeLine4Hex);
  EXPECT_EQ(line1.size(), 50u);
  EXPECT_EQ(line2.size(), 64u);
  EXPECT_EQ(line3.size(), 67u);
  EXPECT_EQ(line4.size(), 26u);
  // 50 + 64 + 67 + 26 = 207 bytes of lines, plus three CR LF pairs, gives 213.
  EXPECT_EQ(kMergeLoop.size(), 213u);
  EXPECT_EQ(kMergeLoop,
            line1 + "\r\n" + line2 + "\r\n" + line3 + "\r\n" + line4);
}

TEST(ReplaceBlocksTest, EndBlock) {
  EXPECT_EQ(kEndBlock.size(), 12u);
  EXPECT_EQ(kEndBlock, from_hex(kEndHex));
}

TEST(ReplaceBlocksTest, RoutineEndsWithoutALineEnd) {
  const Bytes tail = Bytes(kMergeLoop) + Bytes(kEndBlock) + "\x1A";
  EXPECT_EQ(tail.substr(tail.size() - 39),
            from_hex("FF 82 AB 77 61 69 74 FF 82 7F AE 45 49 AF AE 47 4C 62 "
                     "AF AE 45 49 AF FF 80 F1 AE 50 52 44 6F 6E 65 AF AE 45 "
                     "58 AF 1A"));
}

}  // namespace
}  // namespace xy
