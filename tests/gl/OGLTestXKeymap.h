#pragma once
// Puts the characters of a text on spare keycodes of the X server's keyboard map for as long as
// it lives, so that xdotool types them with keys the map already holds. For a character the map
// lacks, xdotool maps a spare keycode, presses it and maps it back to nothing 10 ms later at a
// person's pace: a client that reads the press after that (a window thread held up on a busy
// machine) finds no symbol on the key and the character is lost. A person's keyboard map does
// not change between keys; with these in place, the test's does not either.
#include <string_view>
#include <vector>

struct _XDisplay;

class OGLTestXKeymap {
public:
  explicit OGLTestXKeymap(std::string_view utf8);
  ~OGLTestXKeymap();
  OGLTestXKeymap(const OGLTestXKeymap&) = delete;
  OGLTestXKeymap& operator=(const OGLTestXKeymap&) = delete;
  // Every character of the text is on the map (it held them already, or they were put there).
  bool holds() const { return holds_; }

private:
  _XDisplay* display_ = nullptr;
  std::vector<int> keycodes_;  // the spare keycodes taken, given back as the object ends
  bool holds_ = false;
};
