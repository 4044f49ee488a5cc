#pragma once
// The text operations the converters build their outputs with. Texts are
// bytes; positions count from 1 and 0 means "no occurrence". None of these
// ever fails: out-of-range starts, counts and widths give the results the
// edge rules below each declaration name.
#include <initializer_list>

#include "common/bytes.h"

namespace xy {

// At most `count` bytes of `t` from position `start` on (negative starts count
// back from the end); without a count, everything from `start` on.
Bytes substring(BytesView t, long start, long count);
Bytes substring(BytesView t, long start);

// Position of the first / last occurrence of `searched` in `t`; 0 when none
// (also for an empty `searched`).
long first_position(BytesView searched, BytesView t);
long last_position(BytesView searched, BytesView t);

// True when `searched` occurs in `t` (never for an empty `searched`).
bool contains(BytesView searched, BytesView t);

// The equality of the converters' conditions: true when `right` is a prefix of
// `left` (so an empty `right` equals everything).
bool prefix_equal(BytesView left, BytesView right);

// Every occurrence of `searched`, left to right and never overlapping, replaced
// by `replacement`, which is not scanned again.
Bytes replace_all(BytesView t, BytesView searched, BytesView replacement);

// `t` with `delete_count` bytes at `position` taken out and `insertion` put in.
Bytes insert(BytesView t, long position, long delete_count, BytesView insertion);

// `t` with blanks in front up to `width` bytes, or its first `width` bytes.
Bytes left_pad(BytesView t, long width);

// Without trailing blanks (0x20 only).
Bytes right_trim(BytesView t);
// The length of `t` without its trailing blanks.
size_t right_trimmed_length(BytesView t);
// Without leading blanks, tabs, line feeds and carriage returns.
Bytes left_trim(BytesView t);
// Right trim, then left trim.
Bytes full_trim(BytesView t);
// True for a text of nothing but blanks, tabs, line feeds and carriage returns.
bool is_blank(BytesView t);

// Only the 26 ASCII letters change case.
Bytes upper_case(BytesView t);
Bytes lower_case(BytesView t);

// `count` copies of `t` (none for a count below 1).
Bytes repeat(BytesView t, long count);

// The texts one after another. Made in one piece: joining a whole output
// with + would copy it once for every part.
Bytes concat(std::initializer_list<BytesView> parts);

// The file name without its directory part: the text after the last "/" or
// "\", else after the first ":", else the whole name.
Bytes base_name(BytesView name);

}  // namespace xy
