#include "common/record_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace xy {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t round_up(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// Whole small pages for a block below one huge page, whole huge pages above.
std::size_t mapped_size(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return bytes < kHugePage ? round_up(bytes, page) : round_up(bytes, kHugePage);
}

void advise_huge_pages([[maybe_unused]] char* block, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Only advice: where the system has no huge pages the block works the same.
  if (size >= kHugePage) madvise(block, size, MADV_HUGEPAGE);
#endif
}

}  // namespace

RecordBuffer::~RecordBuffer() {
  if (data_ != nullptr) munmap(data_, capacity_);
}

void RecordBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  const std::size_t mapped = mapped_size(capacity);
  void* block = data_ == nullptr
                    ? mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0)
                    : mremap(data_, capacity_, mapped, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  capacity_ = mapped;
  advise_huge_pages(data_, capacity_);
}

void RecordBuffer::append(std::size_t count, char fill) {
  // Doubling keeps appending one record at a time linear in the records.
  if (size_ + count > capacity_) reserve(std::max(size_ + count, 2 * capacity_));
  std::memset(data_ + size_, fill, count);
  size_ += count;
}

void RecordBuffer::resize(std::size_t size, char fill) {
  if (size > size_) {
    append(size - size_, fill);
  } else {
    size_ = size;
  }
}

}  // namespace xy
