// The columns of a COM-AND log line (counted from 0, after tab expansion),
// where the classifier and the handlers read each field and where the log
// generator puts it. XFERCLOK writes lines in this layout from a copy of its
// own (timer/log_columns.h); a test keeps the two the same.
#pragma once

namespace log_columns {

// The envelope of every line.
inline constexpr int kDate = 0;  // MM/DD/YY
inline constexpr int kDateChars = 8;
inline constexpr int kYearTens = kDate + 6;  // the two-digit year
inline constexpr int kYearOnes = kDate + 7;
inline constexpr int kTime = 9;  // HH:MM, the seconds not kept
inline constexpr int kTimeChars = 5;
inline constexpr int kMessage = 17;  // the event keyword

// "CONNECT: " lines.
inline constexpr int kService = 26;
inline constexpr int kServiceChars = 20;
inline constexpr int kRateNumber = 48;
inline constexpr int kRateText = 50;  // "14.4", "115K" ...

// "DISCONNECT (HH:MM:SS)" and "CARRIER dropped (HH:MM:SS)": where the hours are read.
inline constexpr int kDisconnectHours = 29;
inline constexpr int kCarrierHours = 35;

// "ACCESSORY:" lines.
inline constexpr int kAccessoryName = 28;
inline constexpr int kAccessoryNameChars = 24;
inline constexpr int kAccessoryFile = 53;
inline constexpr int kAccessoryFileChars = 13;

// Upload and download lines, aborted ones included.
inline constexpr int kFile = 21;
inline constexpr int kFileChars = 13;
inline constexpr int kBytes = 34;
inline constexpr int kAbortTag = 34;  // "COM-AND error" or "DOS error" instead of the bytes
inline constexpr int kDosReason = 47;
inline constexpr int kComandReason = 51;
inline constexpr int kDurationParen = 42;  // "(HH:MM:SS)" as COM-AND writes it
inline constexpr int kHours = 43;  // minutes at +3, seconds at +6
inline constexpr int kMinutes = kHours + 3;
inline constexpr int kSeconds = kHours + 6;
inline constexpr int kProtocol = 62;
inline constexpr int kProtocolChars = 13;
inline constexpr int kErrors = 75;

}  // namespace log_columns
