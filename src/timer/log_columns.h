// The columns at which TALLEX reads a transfer line (counted from 0), as far
// as XFERCLOK writes them. XFERCLOK shares no code with TALLEX, so this is a
// copy of TALLEX's table; a test keeps the two the same.
#pragma once

namespace timer_columns {

inline constexpr int kMessage = 17;  // "Upl " or "Dnl "
inline constexpr int kFile = 21;     // TALLEX takes 13 columns from here
inline constexpr int kFileChars = 13;
inline constexpr int kBytes = 34;
inline constexpr int kAbortTag = 34;  // "COM-AND error" in an aborted transfer
inline constexpr int kComandReason = 51;
inline constexpr int kHours = 43;
inline constexpr int kMinutes = 46;
inline constexpr int kSeconds = 49;
inline constexpr int kProtocol = 62;
inline constexpr int kProtocolChars = 13;

}  // namespace timer_columns
