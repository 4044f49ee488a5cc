#pragma once
// The memory that holds the records of an open table: one block of bytes that
// grows at its end.
//
// A table of a million lines holds a few hundred megabytes, touched once each
// as the records are appended. Taken from the system in small pages, the page
// faults alone cost more than the rest of the run, so the block comes straight
// from the system, asks for huge pages, and grows in place (or is moved by the
// system, without copying) rather than being copied into a larger block.
#include <cstddef>

namespace xy {

class RecordBuffer {
 public:
  RecordBuffer() = default;
  ~RecordBuffer();
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Makes room for `capacity` bytes in all.
  void reserve(std::size_t capacity);
  // Adds `count` bytes of `fill` at the end.
  void append(std::size_t count, char fill);
  // Cuts the bytes to the first `size`, or adds `fill` bytes up to it.
  void resize(std::size_t size, char fill = ' ');

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // bytes mapped
};

}  // namespace xy
