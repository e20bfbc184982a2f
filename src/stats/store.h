// The statistics of the month in hand (or of all months with -A).
// Counts that the DOS program kept in 16 bits are 32-bit here and byte and
// second sums 64-bit, so a long log cannot overflow them; every printed
// format is unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "stats/name_index.h"

inline constexpr int kMaxServices = 500;
inline constexpr int kMaxNumbers = 500;
inline constexpr int kMaxTransfers = 700;
inline constexpr int kMaxAborts = 500;
inline constexpr int kMaxAccessories = 500;
inline constexpr int kProtocolSlots = 16;
inline constexpr int kRateSlots = 14;

inline constexpr std::int32_t connect_rates[kRateSlots] = {0,    300,   1200,  2400,  4800,  7200,   9600,
                                                           12000, 14400, 19200, 38400, 57600, 115200, 0};

struct ServiceRecord {
  char name[21] = {};
  std::int32_t connections = 0;
  std::int32_t aborts = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int64_t upload_bytes = 0;
  std::int64_t download_bytes = 0;
  std::int64_t connect_seconds = 0;
  float eff_sum = 0.0f;
};

struct NumberRecord {
  std::int32_t dial_count = 0;
  std::int32_t first_service = -1;
  std::int32_t carrier_drops = 0;
  std::int64_t connect_seconds = 0;
  char number[30] = {};
};

struct TransferRecord {
  char filename[14] = {};
  char date[9] = {};
  char time[6] = {};
  std::int32_t protocol = 0;
  std::int32_t service = 0;
  std::int64_t rate = 0;
  std::int64_t cps = 0;
  std::int32_t direction = 0;  // 1 upload, 0 download
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  float reff = 0.0f;
  float ceff = 0.0f;
  std::int32_t errors = 0;
};

struct AbortRecord {
  char date[9] = {};
  char time[6] = {};
  char filename[14] = {};
  std::int32_t direction = -1;
  std::int32_t service = -1;
  std::int32_t protocol = 0;
  std::int32_t reason = 0;
  std::int32_t reason_kind = -1;  // 0 COM-AND reasons, 1 DOS errors
};

struct AccessoryRecord {
  char date[9] = {};
  char time[6] = {};
  std::int32_t service = -1;
  char name[25] = {};
  char filename[14] = {};
};

struct ProtocolRecord {
  std::int32_t transfers = 0;
  std::int32_t aborts = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  float eff_sum = 0.0f;
};

struct RateCounters {
  std::int32_t calls_by_rate[kRateSlots] = {};
  std::int32_t conns_by_rate[kRateSlots] = {};
};

struct MonthTotals {
  std::int32_t service_count = 0;
  std::int32_t number_count = 0;
  std::int32_t transfer_count = 0;
  std::int32_t abort_count = 0;
  std::int32_t accessory_count = 0;
  std::int32_t call_count = 0;
  std::int32_t upload_count = 0;
  std::int32_t download_count = 0;
  std::int64_t total_bytes = 0;
  std::int64_t total_seconds = 0;
  std::int64_t overall_cps = 0;
  float eff_sum = 0.0f;
  std::int32_t eff_count = 0;
};

struct ConnectionState {
  std::int16_t connected = 0;
  std::int32_t current_service = 0;
  std::int32_t current_number = 0;  // -1 while the number list was full at the CONNECT
  std::int64_t current_rate = 0;
  std::int32_t current_rate_index = 0;
  std::int16_t rate_counted = 0;
  char service_name[21] = {};
  char dial_number[30] = {};
};

struct StatisticsStore {
  std::array<ServiceRecord, kMaxServices> services{};
  std::array<NumberRecord, kMaxNumbers> numbers{};
  std::array<TransferRecord, kMaxTransfers> transfers{};
  std::array<AbortRecord, kMaxAborts> aborts{};
  std::array<AccessoryRecord, kMaxAccessories> accessories{};
  std::array<ProtocolRecord, kProtocolSlots> protocols{};
  RateCounters rates;
  MonthTotals totals;
  ConnectionState conn;
  // Where each service and dial number stands in its list.
  NameIndex service_index, number_index;
  // The lines that head the month's report, before its stamp (CR LF added
  // when written): the carrier losses on the UNISON IBMSIG service.
  std::string report_head;
  // " Too Many Transfers " has been shown since the last reset.
  bool transfers_full_reported = false;
};

// The connections that the report gave a dial number: fewer than its calls
// once the number list was full.
inline std::int64_t numbered_calls(const StatisticsStore& st) {
  std::int64_t calls = 0;
  for (int i = 0; i < st.totals.number_count && i < kMaxNumbers; ++i)
    calls += st.numbers[static_cast<std::size_t>(i)].dial_count;
  return calls;
}

// The 16 protocol slots: names and colours (their rows: processing_screen.h).
struct ProtocolTable {
  ProtocolTable();  // the built-in list
  char names[kProtocolSlots][14] = {};
  std::int16_t colours[kProtocolSlots] = {};
  bool protocols_from_file = false;
};

inline constexpr std::int16_t kBuiltinProtocolColours[kProtocolSlots] = {8, 5, 2, 4, 3, 6, 7, 5, 2, 4, 3, 6, 7, 5, 2, 0};
inline constexpr std::int16_t cfg_colour_map[kProtocolSlots] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
