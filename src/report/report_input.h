// What the report's sections are written from: plain data, read and never
// changed. A view of the store of a run in hand, or of a copy taken of a
// finished month so that it can be written while the next one is analysed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "stats/stats.h"

struct ReportInput {
  const MonthTotals& totals;
  const RateCounters& rates;
  const ProtocolTable& protocols;
  // The kept entries of each list (at most its capacity).
  std::span<const ServiceRecord> services;
  std::span<const NumberRecord> numbers;
  std::span<const TransferRecord> transfers;
  std::span<const AbortRecord> aborts;
  std::span<const AccessoryRecord> accessories;
};

// How many entries of a list of `capacity` a count says are kept.
inline std::size_t kept_entries(std::int32_t count, int capacity) {
  return static_cast<std::size_t>(std::clamp(count, 0, capacity));
}

// The store's figures as they stand.
inline ReportInput report_input(const Stats& s) {
  const StatisticsStore& st = s.store;
  const MonthTotals& n = st.totals;
  return {n,
          st.rates,
          s.protocols,
          std::span(st.services).first(kept_entries(n.service_count, kMaxServices)),
          std::span(st.numbers).first(kept_entries(n.number_count, kMaxNumbers)),
          std::span(st.transfers).first(kept_entries(n.transfer_count, kMaxTransfers)),
          std::span(st.aborts).first(kept_entries(n.abort_count, kMaxAborts)),
          std::span(st.accessories).first(kept_entries(n.accessory_count, kMaxAccessories))};
}
