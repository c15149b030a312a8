#include "tests/gl/OGLTestXKeymap.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "ui/gl/OGLTextIterator.h"

namespace {

// The keysym xdotool looks a character up by: "U" and its code point in hex, as Xlib names it.
KeySym keysymOf(uint32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U%04X", codePoint);
  return XStringToKeysym(name);
}

}  // namespace

OGLTestXKeymap::OGLTestXKeymap(std::string_view utf8) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int low = 0, high = 0, perKey = 0;
  XDisplayKeycodes(display_, &low, &high);
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perKey);
  if (!map) return;
  auto symbolsOf = [&](int keycode) { return map + static_cast<size_t>(keycode - low) * perKey; };
  auto spare = [&](int keycode) {
    for (int i = 0; i < perKey; ++i)
      if (symbolsOf(keycode)[i] != NoSymbol) return false;
    return true;
  };
  auto held = [&](KeySym symbol) {
    for (int keycode = low; keycode <= high; ++keycode)
      for (int i = 0; i < perKey; ++i)
        if (symbolsOf(keycode)[i] == symbol) return true;
    return false;
  };
  holds_ = true;
  int next = high;  // spare keycodes are taken from the top; xdotool takes its own from the bottom
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    KeySym symbol = keysymOf(OGLFDecodeUTF8(p, end));
    if (symbol == NoSymbol || held(symbol)) continue;
    while (next >= low && !spare(next)) --next;
    if (next < low) {
      holds_ = false;
      break;
    }
    KeySym symbols[2] = {symbol, symbol};  // the same symbol with and without Shift
    XChangeKeyboardMapping(display_, next, 2, symbols, 1);
    symbolsOf(next)[0] = symbol;
    keycodes_.push_back(next--);
  }
  XFree(map);
  XSync(display_, False);
}

OGLTestXKeymap::~OGLTestXKeymap() {
  if (!display_) return;
  KeySym none = NoSymbol;
  for (int keycode : keycodes_) XChangeKeyboardMapping(display_, keycode, 1, &none, 1);
  XSync(display_, False);
  XCloseDisplay(display_);
}
