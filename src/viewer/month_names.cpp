/*
 * Holds the month names, indexed by month number, with 0 for unknown.
 */
#include "viewer/viewer.h"

const char* const MonthNames[14] = {
    "Unknown", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "                                                                     ",
};
