// The list views: titles, headers, row layouts, paging and the bottom line.
#include <cstring>

#include "support/files.h"
#include "support/month_fixture.h"
#include "support/viewer_rig.h"

namespace viewer_test {
using namespace test_support;
using Rig = ViewerRig;
namespace {

// Screen cell of the list window's interior row 0, column 0.
constexpr int kHeaderRow = 9;
// The 76 interior cells run from screen column 2 to 77.
constexpr int kLeft = 2;

// Trailing blanks are cut so that expected rows can be written without padding. A blank row gives
// "": find_last_not_of then returns npos, and npos + 1 wraps to 0.
std::string row_text(const Rig& r, int window_row, const Screen* screen) {
  std::string t = r.text(kHeaderRow + window_row, kLeft, 76, screen);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// The literal is split after \xBA wherever an E or F follows, because a hex escape would take
// those letters in as further digits. The whole line is 69 cells, columns 0 to 68.
const std::string kPlainLine = "\xBA      \xBA    \xBA      \xBA   \xBA        \xBA" "ESC=Main  \xBA          \xBA" "F10=Terminate\xBA";
// The paging labels fill segments that are blank in kPlainLine and keep their widths, so both
// lines are 69 cells and the ESC and F10 labels stand in the same columns.
const std::string kPagingLine = "\xBAPgUp/\x18\xBAHome\xBAPgDn/\x19\xBA" "End\xBA        \xBA" "ESC=Main  \xBA          \xBA" "F10=Terminate\xBA";

// Each rows entry is compared through row_text, so it must not end in blanks. For all kinds but
// ConnectRates the number of entries is also the count given to list_view.
struct KindCase {
  ListKind kind;
  const char* title;
  const char* header;
  std::vector<std::string> rows;
};

class ListFirstScreen : public ::testing::TestWithParam<KindCase> {};

// Screen k is the one standing when key k was read, so at_key(0) shows the finished first drawing.
// Calls to r.text without a screen look at what is left after list_view has returned.
TEST_P(ListFirstScreen, ShowsTitleHeaderRowsAndPlainBottomLine) {
  const KindCase& c = GetParam();
  Rig r("Esc");
  fill_month(r.s);
  // Connect Rates is opened with 13 although twelve rows are expected: the rates have indexes 1 to
  // 12. The count is above one page, yet the plain bottom line must still appear.
  const int count = c.kind == ListKind::ConnectRates ? 13 : static_cast<int>(c.rows.size());
  EXPECT_EQ(list_view(r.v, c.kind, count), MenuResult::Continue);
  const Screen* s = r.at_key(0);

  EXPECT_EQ(r.text(8, 4, static_cast<int>(std::strlen(c.title)), s), c.title);
  EXPECT_EQ(r.attr(8, 4, s), 0x0E);
  EXPECT_EQ(row_text(r, 0, s), c.header);
  // ASSERT stops at the first wrong cell, so a header in the wrong colour gives one failure
  // instead of 76.
  for (int col = 0; col < 76; ++col) ASSERT_EQ(r.attr(kHeaderRow, kLeft + col, s), 0x70) << col;
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    EXPECT_EQ(row_text(r, row, s), c.rows[i]) << "row " << row;
    // Row colours run from 2 to 7 and start over: row 1 has 2, row 6 has 7 and row 7 has 2 again.
    // Only the twelve Connect Rates rows go round twice.
    EXPECT_EQ(r.attr(kHeaderRow + row, kLeft, s), 2 + i % 6) << "row " << row;
  }
  EXPECT_EQ(r.text(24, 0, 69, s), kPlainLine);
  EXPECT_EQ(r.attr(24, 0, s), 0x17);
  EXPECT_EQ(r.attr(24, 68, s), 0x17);
  // Leaving puts the menu line back on row 24.
  EXPECT_EQ(r.text(24, 1, 8), "F1=Dials");
}

// In the second File Transfers row the eight-digit size takes two cells more, and the CPS and CEFF
// part takes two fewer, so ERRS stays in its column. The Connect Rates bars agree with half the
// share cut to a whole number, plus one: 33.3 gives 16 + 1 = 17 and 66.7 gives 33 + 1 = 34. Their
// characters follow the row and not the bar, since rows without a bar also move the cycle; row 3
// has the third character and row 6 the second.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ListFirstScreen,
    ::testing::Values(
        KindCase{ListKind::DialService,
                 " Dial Service ",
                 "Con Service Name   No. FTS Upl      Bytes Dnl      Bytes Abt  AEFF  HH:MM:SS",
                 {"  1 CompuServe       3   3   1     12,345   2  1,234,567   1  90.5   1: 2: 5",
                  "  2 USNAVAL OBSERVA  1   0   0          0   0          0   0   0.0"}},
        KindCase{ListKind::FileTransfers,
                 " File Transfers ",
                 "Date     Time  Dir  Filename         Bytes Con Prot  SECS    CPS  CEFF ERRS",
                 {"03/15/91 14:05 Dnl     TALLEX.ZIP  123,456   1   11   100   1234  51.4   2",
                  "03/15/91 14:05 Upl     TALLEX.ZIP 12,345,678   1   11   100   123 51.4   0"}},
        KindCase{ListKind::TransferAborts,
                 " Transfer Aborts ",
                 "Date     Time  Dir Con Filename    Prot Reason",
                 {"03/15/91 14:10 Upl   1 BIG.ARC 02 CRC Mismatch", "03/15/91 14:10 Dnl   1 BIG.ARC 02 File Not Found"}},
        KindCase{ListKind::Accessories,
                 " Accessories ",
                 "Date     Time  Con Accessory Name           Filename",
                 {"03/15/91 14:20   1 ARCHIVER UNZIP.EXE", "03/15/91 14:20     ARCHIVER UNZIP.EXE"}},
        KindCase{ListKind::DialNumbers,
                 " Dial Numbers ",
                 "Con Service Name         Nbr Cxrd  HH:MM:SS Number",
                 {"  1 CompuServe             4    1   1: 2: 5 555-1212",
                  "  2 USNAVAL OBSERVATORY    1    0           555-0000"}},
        KindCase{ListKind::ConnectRates,
                 " Connect Rates ",
                 "Conns %Total   Rate 0....1....2....3....4....5....6....7....8....9....100%",
                 {"    0    0.0    300", "    0    0.0   1200", "    1   33.3   2400 " + std::string(17, '\xB2'),
                  "    0    0.0   4800", "    0    0.0   7200", "    2   66.7   9600 " + std::string(34, '\xDB'),
                  "    0    0.0  12000", "    0    0.0  14400", "    0    0.0  19200", "    0    0.0  38400",
                  "    0    0.0  57600", "    0    0.0 115200"}}));

TEST(ListRows, ServiceAverageEfficiency) {
  struct Case {
    float eff_sum;
    int uploads, downloads;
    const char* shown;
  } cases[] = {
      {0.0f, 0, 0, "  0.0"},     // no transfers: the sum itself
      {12.5f, 0, 0, " 12.5"},    // (even when something was summed)
      {95.0f, 1, 0, " 95.5"},    // one transfer already gets the 0.5
      {190.0f, 1, 1, " 95.5"},
  };
  for (const Case& c : cases) {
    Rig r("Esc");
    ServiceRecord& s = r.s.store.services[0];
    set_text(s.name, "GEnie               ");
    s.eff_sum = c.eff_sum;
    s.uploads = c.uploads;
    s.downloads = c.downloads;
    list_view(r.v, ListKind::DialService, 1);
    EXPECT_EQ(r.text(kHeaderRow + 1, kLeft + 61, 5, r.at_key(0)), c.shown) << c.eff_sum;
  }
}

// Both values lie just outside the valid service indexes, 0 to kMaxServices - 1, one on each side.
TEST(ListRows, NumberWithoutAKnownServiceShowsNoName) {
  for (const std::int32_t first_service : {-1, kMaxServices}) {
    Rig r("Esc");
    fill_month(r.s);
    r.s.store.numbers[0].first_service = first_service;
    list_view(r.v, ListKind::DialNumbers, 1);
    // The Con column shows the index plus one, so -1 appears as 0. The missing name is not padded,
    // so the figures follow the number directly instead of standing under their headings.
    const std::string con = first_service < 0 ? "  0" : std::to_string(kMaxServices + 1);
    EXPECT_EQ(row_text(r, 1, r.at_key(0)), con + "    4    1   1: 2: 5 555-1212") << first_service;
  }
}

// The expected row has 34 characters before the reason and 37 in it. Exactly these 71 cells are
// read, so nothing to the right of the reason is compared.
TEST(ListRows, LongestDosReasonRunsOverTheFrame) {
  Rig r("Esc");
  fill_month(r.s);
  r.s.store.aborts[0].reason_kind = 1;
  r.s.store.aborts[0].reason = 16;
  list_view(r.v, ListKind::TransferAborts, 1);
  const std::string row = "03/15/91 14:10 Upl   1 BIG.ARC 02 Attempted To Remove Current Directory";
  EXPECT_EQ(r.text(kHeaderRow + 1, kLeft, static_cast<int>(row.size()), r.at_key(0)), row);
}

// The entries shown, as "first-last" of the ACCnn names, or "" for none.
std::string shown_entries(const Rig& r, const Screen* s) {
  std::vector<std::string> names;
  for (int row = 1; row <= 12; ++row) {
    const std::string t = r.text(kHeaderRow + row, kLeft + 19, 5, s);
    // rfind with position 0 can match only at the start, so this is a prefix test. Blank rows and
    // any other text are passed over.
    if (t.rfind("ACC", 0) == 0) names.push_back(t.substr(3));
  }
  // front() and back() need at least one name, so an empty list has to leave here.
  if (names.empty()) return "";
  // Going through int drops leading zeros: "01" and "12" become "1-12".
  return std::to_string(std::stoi(names.front())) + "-" + std::to_string(std::stoi(names.back()));
}

// pages needs one entry more than keys has keys, the last being the screen on which the added Esc
// is read.
struct PagingCase {
  int count;
  const char* keys;
  std::vector<std::string> pages;  // after the first drawing, then after each key
};

class ListPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(ListPaging, KeysMoveByWholePagesWithinTheList) {
  const PagingCase& c = GetParam();
  Rig r(std::string(c.keys) + " Esc");
  fill_accessories(r.s, c.count);
  list_view(r.v, ListKind::Accessories, c.count);
  // The loop below indexes the screens by page, so a differing number must end the test here.
  ASSERT_EQ(r.be.screens.size(), c.pages.size());
  for (std::size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(shown_entries(r, r.at_key(i)), c.pages[i]) << i;
  EXPECT_EQ(r.be.beeps, 0);  // a key that changes nothing is silent
}

// Down moves on by twelve even if fewer entries remain: with 13 it shows entry 13 alone. End fills
// the page with the last twelve, 2-13 or 19-30, but changes nothing once the last entry is in
// view, so 25-30 stays. Up needs twelve entries before the page: from 19-30 it goes to 7-18, and
// there, with only six before it, it stays.
INSTANTIATE_TEST_SUITE_P(Counts, ListPaging,
                         ::testing::Values(PagingCase{12, "Down End PgDn Up Home", {"1-12", "1-12", "1-12", "1-12", "1-12", "1-12"}},
                                           PagingCase{13, "Down Home End Up Home", {"1-12", "13-13", "1-12", "2-13", "2-13", "1-12"}},
                                           PagingCase{30, "Down Down End", {"1-12", "13-24", "25-30", "25-30"}},
                                           PagingCase{30, "End Up Up PgUp", {"1-12", "19-30", "7-18", "7-18", "7-18"}},
                                           PagingCase{30, "PgDn PgUp Home", {"1-12", "13-24", "1-12", "1-12"}},
                                           PagingCase{0, "Down End Home", {"", "", "", ""}}));

TEST(ListPaging, RowColourRunsOnAcrossPages) {
  Rig r("Down Home End Esc");
  fill_accessories(r.s, 13);
  list_view(r.v, ListKind::Accessories, 13);
  // Twelve rows end on colour 7; entry 13 continues with 2, the next page with 3.
  EXPECT_EQ(r.attr(kHeaderRow + 1, kLeft, r.at_key(1)), 2);
  EXPECT_EQ(r.attr(kHeaderRow + 1, kLeft, r.at_key(2)), 3);
  // Home drew twelve rows in colours 3 to 7, 2, and then the same again, so its last row has 2 and
  // the page drawn by End starts on 3 once more.
  EXPECT_EQ(r.attr(kHeaderRow + 12, kLeft, r.at_key(2)), 2);
  EXPECT_EQ(r.attr(kHeaderRow + 1, kLeft, r.at_key(3)), 3);
  // Rows after the last entry are blank in the list colour.
  EXPECT_EQ(r.text(kHeaderRow + 2, kLeft, 76, r.at_key(1)), std::string(76, ' '));
  EXPECT_EQ(r.attr(kHeaderRow + 2, kLeft, r.at_key(1)), 0x02);
}

// Thirteen is the smallest count that does not fit on one page of twelve.
TEST(ListPaging, PagingLineWhenMoreThanOnePage) {
  Rig r("Esc");
  fill_accessories(r.s, 13);
  list_view(r.v, ListKind::Accessories, 13);
  EXPECT_EQ(r.text(24, 0, 69, r.at_key(0)), kPagingLine);
  EXPECT_EQ(r.attr(24, 0, r.at_key(0)), 0x17);
}

// All twelve rates are on one page, so the first and last rows must be the same at each of the
// four key reads. The paging keys are still accepted without a beep.
TEST(ListPaging, ConnectRatesIgnoresPagingKeys) {
  Rig r("Down End PgDn Esc");
  fill_month(r.s);
  list_view(r.v, ListKind::ConnectRates, 13);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(row_text(r, 1, r.at_key(k)), "    0    0.0    300") << k;
    EXPECT_EQ(row_text(r, 12, r.at_key(k)), "    0    0.0 115200") << k;
  }
  EXPECT_EQ(r.be.beeps, 0);
}

// In the last case four keys have no meaning in a list and ring once each, then Esc is the fifth
// read. That includes x, which terminates from the main menu but not from here.
TEST(ListKeys, LeavingKeysAndTheBell) {
  struct Case {
    const char* keys;
    MenuResult result;
    int beeps;
    std::size_t reads;
  } cases[] = {
      {"Esc", MenuResult::Continue, 0, 1}, {"Q", MenuResult::Continue, 0, 1},
      {"q", MenuResult::Continue, 0, 1},   {"F10", MenuResult::Terminate, 0, 1},
      {"Enter x F1 Left Esc", MenuResult::Continue, 4, 5},
  };
  for (const Case& c : cases) {
    Rig r(c.keys);
    fill_month(r.s);
    EXPECT_EQ(list_view(r.v, ListKind::DialService, 2), c.result) << c.keys;
    EXPECT_EQ(r.be.beeps, c.beeps) << c.keys;
    EXPECT_EQ(r.be.screens.size(), c.reads) << c.keys;
  }
}

TEST(ListKeys, F8PrintsTheOpenViewAndKeepsThePage) {
  const std::string path = scratch_path("list-f8.prn");
  // A file left by an earlier run would satisfy the searches below even if nothing were printed
  // now.
  std::remove(path.c_str());
  Rig r("F8 Esc", path);
  fill_month(r.s);
  list_view(r.v, ListKind::DialService, 2);
  const std::string printed = read_file(path);
  EXPECT_NE(printed.find("Con Service Name   No. FTS"), std::string::npos);
  EXPECT_NE(printed.find("  1 CompuServe       3"), std::string::npos);
  EXPECT_EQ(row_text(r, 1, r.at_key(1)), row_text(r, 1, r.at_key(0)));
  // The two rows used colours 2 and 3, so a second drawing would have started on 4.
  EXPECT_EQ(r.attr(kHeaderRow + 1, kLeft, r.at_key(1)), 2);  // not drawn again
}

TEST(ListKeys, F8WithoutPrinterSaysSo) {
  // The directory does not exist, so the printer file cannot be opened and the first of the two
  // messages is due.
  Rig r("F8 Enter Esc", "no-such-dir-for-tallex/x.prn");
  list_view(r.v, ListKind::Accessories, 0);
  // The box is two cells wider than its text, for the frame. Here that is 52 + 2 = 54, so it
  // starts at 40 - 27 = 13 and the text at column 14.
  const std::string message = " Cannot Open Printer [no-such-dir-for-tallex/x.prn] ";
  // The box is centred on row 4 and waits for the second key.
  EXPECT_EQ(r.text(4, 40 - static_cast<int>(message.size() + 2) / 2 + 1, static_cast<int>(message.size()), r.at_key(1)),
            message);
  EXPECT_EQ(r.be.beeps, 0);  // the Enter went to the message box
}

TEST(ListKeys, F8OnAFullPrinterSaysSo) {
  // On Linux /dev/full opens normally but each write fails as if the disk were full, which leads
  // to the write message and not the open one.
  Rig r("F8 Enter Esc", "/dev/full");
  list_view(r.v, ListKind::Accessories, 0);
  const std::string message = " Cannot Write Printer [/dev/full] ";
  EXPECT_EQ(r.text(4, 40 - static_cast<int>(message.size() + 2) / 2 + 1, static_cast<int>(message.size()), r.at_key(1)),
            message);
  EXPECT_EQ(r.be.beeps, 0);
}

// The counts 12 and 13 lie on either side of the page limit. The box opens for both, but its three
// paging lines are filled only for 13.
TEST(ListWindowMode, PagingBoxInsteadOfTheBottomLine) {
  for (const int count : {12, 13}) {
    Rig r("Esc");
    r.set_window_mode();
    // This must come before the snapshot. It marks row 24, which shows that the list draws no
    // bottom line in window mode, and the final comparison expects the mark to be there still.
    vid_put_string(r.w, "F10 to Terminate", 7, 24, 0);
    const Screen before = r.con.video.memory;
    fill_accessories(r.s, count);
    list_view(r.v, ListKind::Accessories, count);
    const Screen* s = r.at_key(0);
    EXPECT_EQ(r.text(0, 61, 8, s), " Select ");
    EXPECT_EQ(r.text(4, 59, 13, s), " Esc to Main ");
    EXPECT_EQ(r.attr(4, 59, s), 0x70);
    const bool paging = count > 12;
    EXPECT_EQ(r.text(1, 54, 20, s), paging ? " PgUp/\x18 - Page Up   " : std::string(20, ' ')) << count;
    EXPECT_EQ(r.text(2, 54, 20, s), paging ? " Home-Top/End-Bottom" : std::string(20, ' ')) << count;
    EXPECT_EQ(r.text(3, 54, 20, s), paging ? " PgDn/\x19 - Page Down " : std::string(20, ' ')) << count;
    EXPECT_EQ(r.text(24, 0, 16, s), "F10 to Terminate");
    EXPECT_EQ(r.con.video.memory, before) << "both windows close again";
  }
}

TEST(ListWindowMode, ConnectRatesOpensNoPagingBox) {
  Rig r("Esc");
  r.set_window_mode();
  const Screen before = r.con.video.memory;
  list_view(r.v, ListKind::ConnectRates, 13);
  // These 26 cells, columns 53 to 78, are where the Select box has its top edge in the test above.
  EXPECT_EQ(r.text(0, 53, 26, r.at_key(0)), r.text(0, 53, 26, &before));
  EXPECT_EQ(r.con.video.memory, before);
}

TEST(ListMonochrome, EverythingInAttributeSeven) {
  Rig r("Esc");
  r.set_mono();
  fill_month(r.s);
  // Starting from 1 shows that the 7 found at the end was stored by the view itself.
  r.v.row_colour = 1;
  list_view(r.v, ListKind::DialService, 2);
  const Screen* s = r.at_key(0);
  EXPECT_EQ(r.attr(8, 4, s), 7);
  EXPECT_EQ(r.attr(kHeaderRow, kLeft, s), 7);
  EXPECT_EQ(r.attr(kHeaderRow + 1, kLeft, s), 7);
  EXPECT_EQ(r.attr(kHeaderRow + 2, kLeft, s), 7);
  EXPECT_EQ(r.attr(24, 0, s), 7);
  EXPECT_EQ(r.v.row_colour, 7);
}

}  // namespace
}  // namespace viewer_test
