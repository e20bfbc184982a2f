// The bar charts: the Connect Rates rows and the Protocol Efficiency chart.
// Bar cell k stands for 2k percent; a bar is drawn with one character,
// chosen by a cycle position that lives for the whole run.
#include <cstdio>
#include <cstring>

#include "viewer/view_common.h"

namespace {

constexpr unsigned char kBarPattern[4] = {0xB0, 0xB1, 0xDB, 0xB2};
constexpr int kMaxBar = 50;

constexpr char kChartBottomLine[] = "\xBA" "      " "\xBA" "    " "\xBA" "      " "\xBA" "   " "\xBA" "        "
                                    "\xBA" "ESC=Main  " "\xBA" "          " "\xBA" "             " "\xBA";
static_assert(sizeof kChartBottomLine == 70);

// Steps the cycle and returns the character of the bar about to be built.
unsigned char next_bar_char(std::int16_t& position) {
  if (position > 3 || position < 0) position = 3;
  ++position;
  if (position > 3) position = 0;
  return kBarPattern[position];
}

// Cells 0 to last, that is last + 1 characters, never more than the scale's 50.
void build_bar(char (&bar)[kMaxBar + 1], unsigned char ch, int last) {
  int cells = last + 1;
  if (cells < 0) cells = 0;
  if (cells > kMaxBar) cells = kMaxBar;
  std::memset(bar, ch, static_cast<std::size_t>(cells));
  bar[cells] = '\0';
}

// The integer part of a non-negative value, limited to `limit`; anything
// else (negative, NaN) is 0. The limit keeps the conversion defined.
int whole_part(double value, int limit) {
  if (!(value > 0.0)) return 0;
  if (value >= limit) return limit;
  return static_cast<int>(value);
}

void draw_chart_row(Viewer& v, const char* name, std::int32_t n, float sum, std::int16_t colour, int row) {
  if (n < 1) return;
  float average = static_cast<float>(static_cast<double>(sum) / n);
  // As with the service averages, 0.5 goes on before printing one decimal.
  if (n > 1) average = static_cast<float>(static_cast<double>(average) + 0.5);
  const int last = whole_part(static_cast<double>(average) * 0.5, kMaxBar);
  const std::int16_t attr = view::attr(v, colour);
  char bar[kMaxBar + 1];
  build_bar(bar, next_bar_char(v.chart_cycle), last);
  char line[128];
  std::snprintf(line, sizeof line, "%14s %5.1f %s", name, static_cast<double>(average), bar);
  view::list_print(v, line, attr, row, 0);
}

}  // namespace

void draw_rate_row(Viewer& v, int rate_index, int window_row) {
  if (rate_index < 0 || rate_index >= kRateSlots) return;
  view::advance_row_colour(v);
  const RateCounters& rates = v.stats.store.rates;
  const std::int32_t conns = rates.conns_by_rate[rate_index];
  const std::int32_t calls = v.stats.store.totals.call_count;
  // Without calls there is no share to show (a count can move to a rate
  // after the month's reset).
  float share = 0.0f;
  if (conns > 0 && calls > 0) share = static_cast<float>(static_cast<double>(conns) / calls * 100.0);
  int last = 0;
  if (share > 0.0f) last = whole_part(share, 2 * kMaxBar) / 2;
  const unsigned char ch = next_bar_char(v.rate_cycle);
  char bar[kMaxBar + 1] = {};
  if (last > 0) build_bar(bar, ch, last);
  char line[128];
  std::snprintf(line, sizeof line, "%5d  %5.1f %6ld %s", conns, static_cast<double>(share),
                static_cast<long>(connect_rates[rate_index]), bar);
  view::list_print(v, line, v.row_colour, window_row, 0);
}

void protocol_chart(Viewer& v) {
  const std::int16_t header_attr = view::attr(v, 0x70);
  if (v.stats.mono()) v.row_colour = 7;
  const std::int16_t list = v.stats.colours.list;
  v.list_window = win_open_at(v.win, 4, 1, 19, 78, list);
  view::list_print(v, view::kInteriorBlank, header_attr, 0, 0);
  view::list_print(v, " Protocol Efficiency ", view::attr(v, 0x0E), -1, 2);
  vid_put_string(v.win, kChartBottomLine, view::attr(v, 0x17), 24, 0);
  char header[96];
  std::snprintf(header, sizeof header,
                " Protocol Name  %%EFF 0....1....2....3....4....5....6....7....8....9....100%%");
  view::list_print(v, header, header_attr, 0, 0);

  const StatisticsStore& store = v.stats.store;
  for (int slot = 1; slot <= 14; ++slot) {
    const ProtocolRecord& p = store.protocols[static_cast<std::size_t>(slot)];
    if (p.eff_sum > 0.0f)
      draw_chart_row(v, v.stats.protocols.names[slot], p.transfers, p.eff_sum, v.stats.protocols.colours[slot], slot);
  }
  if (store.totals.eff_sum > 0.0f) draw_chart_row(v, "Overall Avg", store.totals.eff_count, store.totals.eff_sum, 7, 15);

  while (kbd_wait(v.win) != kKeyEsc) {
  }
  draw_menu_bar(v);
  win_close(v.win, v.list_window, list);
  v.list_window = -1;
}
