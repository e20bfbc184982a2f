#include "analyser/line_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What sanitising makes of each byte.
struct SanitiseTable {
  char to[256];
  constexpr SanitiseTable() : to() {
    for (int i = 0; i < 256; ++i) to[i] = static_cast<char>(i);
    for (unsigned char c : {'%', '(', ')', ',', '/', ':', ';'}) to[c] = ' ';
    to[static_cast<unsigned char>('\n')] = '\0';
    to[static_cast<unsigned char>('\r')] = '\0';
  }
};
constexpr SanitiseTable kSanitise;

// Tab stops by column / 8 + 1; a tab from column 128 on reaches no stop.
constexpr int kTabStops[18] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 0};

// The columns of a line without tabs: copied whole.
int copy_plain(const char* raw, std::size_t length, LogLine& line) {
  std::memcpy(line.text, raw, length);
  line.text[length] = '\0';
  line.text[kLineColumns] = '\0';
  return static_cast<int>(length);
}

int expand_with_tabs(const char* raw, std::size_t length, LogLine& line) {
  int col = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (raw[i] == '\t') {
      if (col < 128) {
        const int stop = kTabStops[col / 8 + 1];
        while (col < stop) line.text[col++] = ' ';
      }
    } else if (col < kLineColumns) {
      line.text[col++] = raw[i];
    }
  }
  line.text[col] = '\0';
  line.text[kLineColumns] = '\0';
  return col;
}

}  // namespace

int expand_line(const char* raw, RawText scanned, LogLine& line) {
  return scanned.has_tab ? expand_with_tabs(raw, scanned.length, line) : copy_plain(raw, scanned.length, line);
}

namespace {

#if defined(__SSE2__)
// Sixteen columns at once: punctuation to blanks, line breaks to NUL. The
// marks come in pairs that differ only in their lowest bit, "(" ")" and
// ":" ";": one compare of the byte with that bit set finds both.
struct Sanitiser {
  const __m128i percent = _mm_set1_epi8('%'), parens = _mm_set1_epi8(')'), comma = _mm_set1_epi8(',');
  const __m128i slash = _mm_set1_epi8('/'), colons = _mm_set1_epi8(';'), low_bit = _mm_set1_epi8(1);
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), blanks = _mm_set1_epi8(' ');

  // Sixteen bytes read at `from`, sanitised, stored at `to` (which may be `from`).
  void sixteen(const char* from, char* to) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i odd = _mm_or_si128(v, low_bit);
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, percent), _mm_cmpeq_epi8(odd, parens)),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, slash)),
                                  _mm_cmpeq_epi8(odd, colons)));
    const __m128i gone = _mm_or_si128(blank, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    const __m128i out = _mm_or_si128(_mm_andnot_si128(gone, v), _mm_and_si128(blank, blanks));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), out);
  }
};
#endif

}  // namespace

namespace {

// `n` bytes from `from`, sanitised, into `to` (which may be `from`).
void sanitise_bytes(const char* from, char* to, std::size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const Sanitiser sanitiser;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) sanitiser.sixteen(from + i, to + i);
    // Sanitising a byte twice changes nothing, so the last group may
    // overlap the one before and still stop at the last byte.
    if (i < n) sanitiser.sixteen(from + n - 16, to + n - 16);
    return;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) to[i] = kSanitise.to[static_cast<unsigned char>(from[i])];
}

}  // namespace

void sanitise_line(LogLine& line, int columns) {
  columns = std::min(columns, static_cast<int>(sizeof line.text));
  if (columns > 0) sanitise_bytes(line.text, line.text, static_cast<std::size_t>(columns));
}

int copy_sanitised(const char* raw, std::size_t length, LogLine& line) {
  sanitise_bytes(raw, line.text, length);
  line.text[length] = '\0';
  line.text[kLineColumns] = '\0';
  return static_cast<int>(length);
}
