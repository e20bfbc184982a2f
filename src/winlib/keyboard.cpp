// Keys, the clock on row 24, whole-second delays and the bell.
#include <cstdio>

#include "winlib/winlib.h"

KeyCode kbd_read_key(WinLib& w) {
  const std::uint8_t first = w.con.read_byte();
  if (first != 0) return first;
  // An extended key: a 0 byte, then its scan code.
  return static_cast<KeyCode>(0x100 + w.con.read_byte());
}

KeyCode kbd_take_typed(WinLib& w) {
  const std::uint8_t first = w.con.take_typed_byte();
  if (first != 0) return first;
  return static_cast<KeyCode>(0x100 + w.con.take_typed_byte());
}

KeyCode kbd_poll(WinLib& w) {
  if (!w.con.key_waiting()) return 0;
  return kbd_read_key(w);
}

KeyCode kbd_wait(WinLib& w) {
  for (;;) {
    if (w.con.key_waiting()) return kbd_poll(w);
    clock_tick(w);
    w.con.wait_for_event();  // blocks until a key or the next second; no spinning
  }
}

void clock_tick(WinLib& w) {
  if (!w.con.backend().shows_clock()) return;
  const std::int64_t now = w.con.clock().now();
  // Time zones differ from UTC by whole minutes, so the second of the local
  // time is the calendar second mod 60: compare that before converting.
  const auto second = static_cast<std::int16_t>(((now % 60) + 60) % 60);
  if (second == w.clock_second) return;
  w.clock_second = second;
  const std::tm t = w.con.clock().local(now);
  char text[16];
  std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  vid_put_string(w, text, w.display_kind == kDisplayMono ? 0x07 : 0x1F, 24, 70);
}

std::int16_t delay_seconds(WinLib& w, std::int16_t n) {
  const std::int64_t deadline = w.con.clock().now() + n + 1;
  for (;;) {
    w.con.check_interrupt();
    if (w.con.clock().now() >= deadline) return 0;
    clock_tick(w);
    w.con.present(true);  // a notice shown during the delay must be seen
    w.con.wait_next_second();  // an interrupt cuts it short
  }
}

void beep(WinLib& w) { w.con.beep(); }
