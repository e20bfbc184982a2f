/*
 * Turns an abort's numeric code into text by indexing one of two fixed tables. The kind chooses
 * the table, so code 5 reads "Checksum Mismatch" for kind 0 and "Access Denied" for kind 1. The
 * result points to a string literal, so callers must not free or change it.
 */
#include "stats/stats.h"

namespace {

// The position is the code: an entry inserted in the middle would shift the meaning of those after
// it.
constexpr const char* kComandReasons[40] = {
    "Unknown",
    "Other Side Cancelled",
    "Handshake Failed",
    "Block Sequence Error",
    "Complement Error",
    "Checksum Mismatch",
    "CRC Mismatch",
    "Short Block Received",
    "We Cancelled",
    "NAK rcvd/xmitted, Retrying",
    "Timeout",
    "Cancelled By Operator",
    "Timeout Waiting For Receiver ACK",
    "ENQ Received During Block",
    "Unrecognized Command Received",
    "ETX Received",
    "Buffer Overflow",
    "Wait ACK Received From CIS",
    "Send-Initiate Received",
    "File Header Received",
    "Send-Initiate Sent",
    "End-of-Transfer Sent",
    "Other Side Not Using Batch Mode",
    "File Name Not Recieved",
    "Negotiation Packet Received",
    "Appl inq packet received",
    "Insufficient Space For Receive",
    "Carrier Has Been Dropped",
    "ZMODEM Frame End",
    "ZMODEM Encryption Requested",
    "ZMODEM File Skipped",
    "ZMODEM Waiting Recovery",
    "", "", "", "", "", "", "", "",
};

constexpr const char* kDosErrors[20] = {
    "Unknown",
    "Invalid Function",
    "File Not Found",
    "Path Not Found",
    "Too Many Open Files",
    "Access Denied",
    "Invalid Handle",
    "Memory Control Blocks Destroyed",
    "Insufficient Memory",
    "Invalid Memory Block Address",
    "Invalid Environments",
    "Invalid Format",
    "Invalid Access Code",
    "Invalid Data",
    "Short Write",
    "Invalid Drive",
    "Attempted To Remove Current Directory",
    "Not Same Device",
    "No More Files",
    "",
};

}  // namespace

const char* reason_text(std::int32_t reason_kind, std::int32_t reason) {
  // The log may carry any code; one that has no entry in its table reads as
  // "Unknown", like the missing code 0.
  if (reason_kind == 0 && reason >= 0 && reason < 40) return kComandReasons[reason];
  // The bound is this table's own size, so code 25 of kind 1 falls through although the other
  // table has an entry there.
  if (reason_kind == 1 && reason >= 0 && reason < 20) return kDosErrors[reason];
  // An AbortRecord's default kind, -1, ends here too.
  return "Unknown";
}
