// Rows of screen cells (character and attribute bytes side by side, as video
// memory holds them) to and from the split character and attribute images of
// the window stack, sixteen cells at a time where the processor allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// `n` bytes of one row of an image (at most a screen row's 80), sixteen at a
// time with the last sixteen overlapping the group before: a row's length is
// known only here, and a copy of unknown length is slow to start.
inline void copy_row(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  if (n < 16) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    return;
  }
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(to + i, from + i, 16);
  if (i < n) std::memcpy(to + n - 16, from + n - 16, 16);
}

#if defined(__SSE2__)
// Sixteen cells at `cells` into sixteen characters and attributes.
inline void split_sixteen(const std::uint8_t* cells, std::uint8_t* chars, std::uint8_t* attrs) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars), _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(attrs), _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
}

inline void join_sixteen(const std::uint8_t* chars, const std::uint8_t* attrs, std::uint8_t* cells) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(attrs));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(c, a));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 16), _mm_unpackhi_epi8(c, a));
}
#endif

// `n` cells into `n` characters and `n` attributes. A row rarely holds a
// multiple of sixteen cells: its last sixteen overlap the group before, which
// writes the same bytes again, rather than going one cell at a time.
inline void split_cells(const std::uint8_t* cells, std::size_t n, std::uint8_t* chars, std::uint8_t* attrs) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) split_sixteen(cells + 2 * i, chars + i, attrs + i);
    if (i < n) split_sixteen(cells + 2 * (n - 16), chars + n - 16, attrs + n - 16);
    return;
  }
#endif
  for (const std::uint8_t* cell = cells + 2 * i; i < n; ++i, cell += 2) {
    chars[i] = cell[0];
    attrs[i] = cell[1];
  }
}

// `n` characters and `n` attributes into `n` cells, the same way.
inline void join_cells(const std::uint8_t* chars, const std::uint8_t* attrs, std::size_t n, std::uint8_t* cells) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) join_sixteen(chars + i, attrs + i, cells + 2 * i);
    if (i < n) join_sixteen(chars + n - 16, attrs + n - 16, cells + 2 * (n - 16));
    return;
  }
#endif
  for (std::uint8_t* cell = cells + 2 * i; i < n; ++i, cell += 2) {
    cell[0] = chars[i];
    cell[1] = attrs[i];
  }
}
