/*
 * Checks speaker port decoding, CR LF text output, the file printer's two character sets and the
 * interrupt request. Tones are caught by overriding the speaker's tone() hook, text is written to
 * files and read back byte for byte, and the interrupt runs through a Console on a headless
 * backend. The request is made by a free function rather than on the Console, so its test also
 * checks that nothing stays pending.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/headless.h"

namespace {

using console::ToneSpeaker;

// Keeps the frequencies in the order the base class reports them; 0 stands for silence.
class ListeningSpeaker : public ToneSpeaker {
 public:
  std::vector<std::uint32_t> tones;

 protected:
  void tone(std::uint32_t hz) override { tones.push_back(hz); }
};

TEST(ToneSpeaker, DecodesDivisorLoadsAndTheGate) {
  ListeningSpeaker s;
  s.port_out(0x43, 0xB6);
  // The port's first value is kept, so p | 3 opens the gate and writing p back closes it without
  // touching the other bits.
  const std::uint8_t p = s.port_in(0x61);
  // 1287 is 0x0507: the low byte 0x07 goes first, then 0x05 completes the divisor.
  s.port_out(0x42, 1287 & 0xFF);
  EXPECT_EQ(s.divisor(), 0);  // half loaded
  s.port_out(0x42, 1287 >> 8);
  EXPECT_EQ(s.divisor(), 1287);
  EXPECT_TRUE(s.tones.empty());  // gate still off
  s.port_out(0x61, p | 3);
  EXPECT_TRUE(s.sounding());
  s.port_out(0x42, 829 & 0xFF);
  s.port_out(0x42, 829 >> 8);
  s.port_out(0x61, p | 3);  // gate already on: no new tone
  s.port_out(0x61, p);
  EXPECT_FALSE(s.sounding());
  // Integer division gives 927, 1439 and then 0 for the closed gate. The second tone came from the
  // reload with the gate open.
  EXPECT_EQ(s.tones, (std::vector<std::uint32_t>{1193182 / 1287, 1193182 / 829, 0}));
  EXPECT_EQ(s.port_in(0x61), p);
}

TEST(ToneSpeaker, CommandRestartsTheByteOrderAndZeroDivisorIsSilent) {
  ListeningSpeaker s;
  // Opening the gate before a divisor is loaded reports the first 0 in the list.
  s.port_out(0x61, 0x03);
  s.port_out(0x42, 0x11);  // low byte, then a new command abandons it
  s.port_out(0x43, 0xB6);
  s.port_out(0x42, 0x34);
  s.port_out(0x42, 0x12);
  EXPECT_EQ(s.divisor(), 0x1234);
  s.port_out(0x42, 0x00);
  // The first zero byte only half loads the divisor; the second completes it, and 0 is reported
  // instead of a division by zero.
  s.port_out(0x42, 0x00);
  EXPECT_EQ(s.tones, (std::vector<std::uint32_t>{0, 1193182 / 0x1234, 0}));
}

// Takes a plain function pointer, so the lambdas passed in cannot capture; that is why the long
// string is built again inside one of them. tmpfile opens in binary mode, so the bytes come back
// as written.
std::string written_by(bool (*write)(std::FILE*)) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  EXPECT_TRUE(write(f));
  std::rewind(f);
  std::string out;
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

TEST(DosText, NewlinesBecomeCrLf) {
  EXPECT_EQ(written_by([](std::FILE* f) { return console::dos_write(f, "a\nb\n\nc"); }), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(written_by([](std::FILE* f) { return console::dos_write(f, ""); }), "");
  EXPECT_EQ(written_by([](std::FILE* f) { return console::dos_printf(f, "%d:%s\n", 7, "x"); }), "7:x\r\n");
  // Longer than the formatting buffer.
  const std::string line(1500, 'z');
  EXPECT_EQ(written_by([](std::FILE* f) { return console::dos_printf(f, "%s\n%s\n", std::string(1500, 'z').c_str(), "e"); }),
            line + "\r\ne\r\n");
}

TEST(FilePrinter, CodePage437UnlessUtf8IsAskedFor) {
  const std::string path = testing::TempDir() + "printer_charset.prn";
  // 0x18 is a control code in ASCII but an arrow on the PC screen, so UTF-8 output must draw it
  // while newline and form feed stay controls.
  const std::string screen = "\xC9\xCD A\x18\x82\n\f";
  struct Case {
    console::PrinterCharset charset;
    std::string file;
  };
  const Case cases[] = {
      {console::PrinterCharset::Cp437, "\xC9\xCD A\x18\x82\r\n\f"},
      {console::PrinterCharset::Utf8, "╔═ A↑é\r\n\f"},
  };
  for (const Case& c : cases) {
    // The printer appends, so a file left by an earlier run would spoil the comparison.
    std::remove(path.c_str());
    console::FilePrinter printer(path, c.charset);
    for (int copy = 0; copy < 2; ++copy) {  // appended, never truncated
      std::FILE* stream = printer.open();
      ASSERT_NE(stream, nullptr);
      EXPECT_TRUE(console::dos_write(stream, screen.c_str()));
      EXPECT_EQ(std::fflush(stream), 0);
      printer.close(stream);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string out;
    for (int ch; (ch = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(ch));
    std::fclose(f);
    EXPECT_EQ(out, c.file + c.file);
  }
  std::remove(path.c_str());

  // A copy that does not reach the device fails at the flush in UTF-8 too.
  console::FilePrinter full("/dev/full", console::PrinterCharset::Utf8);
  std::FILE* stream = full.open();
  ASSERT_NE(stream, nullptr);
  // The text may get no further than the stream's buffer, so the result that counts is that of the
  // flush.
  console::dos_write(stream, screen.c_str());
  EXPECT_NE(std::fflush(stream), 0);
  full.close(stream);
}

TEST(Interrupt, RequestRunsTheHandlerAtTheNextKeyTest) {
  console::HeadlessBackend backend;
  console::FakeClock clock;
  console::RecordingSpeaker speaker;
  console::FilePrinter printer("/dev/null");
  console::Console con(backend, clock, speaker, printer);
  int handled = 0;
  con.set_interrupt_handler([&] {
    ++handled;
    throw console::ProgramExit{0};
  });
  // The backend has a key ready even without a script, so this call returns true until the request
  // changes its outcome.
  EXPECT_TRUE(con.key_waiting());
  console::request_interrupt();
  EXPECT_THROW(con.key_waiting(), console::ProgramExit);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(console::interrupt_pending());
  EXPECT_NO_THROW(con.read_byte());
}

}  // namespace
