// The sections of the monthly report, in the order report_write writes them.
// Each returns false as soon as a write to the file failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "report/report_input.h"

// Dial services: one row per service with connections (nothing when the
// list is empty).
bool write_service_section(const ReportInput& in, std::FILE* file);
// File transfers with the protocol legend (nothing when the list is empty).
bool write_transfer_section(const ReportInput& in, std::FILE* file);
// Transfer aborts without their closing empty line, which comes after the flush.
bool write_abort_section(const ReportInput& in, std::FILE* file);
// Accessories used (nothing when the list is empty).
bool write_accessory_section(const ReportInput& in, std::FILE* file);
// Dial numbers (nothing when the list is empty).
bool write_number_section(const ReportInput& in, std::FILE* file);
// The connect-rate table, always.
bool write_rate_section(const ReportInput& in, std::FILE* file);

// "Www Mmm DD HH:MM:SS YYYY" of a broken-down local time, in English.
struct StampText {
  char text[48];
};
StampText stamp_text(const std::tm& local);
// The stamp's date and time, read from the console's clock now.
std::string report_stamp_text(Stats& s);
// The empty line and the stamp line with `when` as its date and time.
bool write_stamp_line(const char* when, std::FILE* file);
class ReportText;
void write_stamp_line(const char* when, ReportText& out);
