// The conversation's input box when it is full: typed text past its capacity is refused, and
// the view shows it (the box's outline turns to the alert colour, a note in the alert colour
// says so under the box) until the text is shorter again or sent. Pixels read back, also under
// the window's partial redrawing.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ConversationWindow.h"
#include "ui/widgets/QELBTextbox.h"

namespace {

class ConversationInputTest : public ::testing::Test, public ConversationWindow {
protected:
  void SetUp() override { ASSERT_TRUE(open()); }
  void TearDown() override { close(); }

  // Pixels of the rect (window coordinates) drawn in the theme's alert colour: red, opaque.
  int alertPixels(const OGLTRect& r) const {
    int found = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
      for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
        const auto p = window->pixel(x, y);
        if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++found;
      }
    return found;
  }
  OGLTRect worldFrame(QELBWidget* widget) const {
    const OGLTPoint at = widget->localToWorld({0, 0});
    return {at.x, at.y, at.x + widget->size().w, at.y + widget->size().h};
  }
  // The row of symbols under the box, where the note shows.
  OGLTRect underTheBox() const { return worldFrame(record().symbols); }
  OGLTRect theBox() const { return worldFrame(record().textbox.get()); }
  void type(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      window->character('a' + static_cast<uint32_t>(i % 26));
      if (i % 6 == 5) window->frame();  // a frame holds a few input records
    }
    window->frame();
    window->frame();
  }
  void key(int32_t code) {
    window->key(code, kOGLActionPress);
    window->key(code, kOGLActionRelease);
    window->frame();
    window->frame();
  }
};

TEST_F(ConversationInputTest, TextPastTheCapacityIsRefusedAndTheViewSaysTheBoxIsFull) {
  for (bool partial : {false, true}) {
    SCOPED_TRACE(partial ? "partial redrawing" : "whole frames");
    if (partial) {
      close();
      ASSERT_TRUE(open());
      window->setRedrawsOnRequest(true);
    }
    QELBTextbox& box = *record().textbox;
    window->click({theBox().left + 20, theBox().top + 10});
    window->frame();
    ASSERT_TRUE(box.focused());
    const uint32_t capacity = box.capacity();
    type(capacity);
    EXPECT_EQ(box.value().size(), capacity);
    EXPECT_EQ(alertPixels(underTheBox()), 0) << "a box just full refuses nothing yet";
    EXPECT_EQ(alertPixels(theBox()), 0);
    type(40);
    EXPECT_EQ(box.value().size(), capacity) << "the capacity is kept";
    EXPECT_GT(alertPixels(underTheBox()), 20) << "the note says the box is full";
    EXPECT_GT(alertPixels(theBox()), 100) << "the box's outline shows the refusal";
    // Shorter again: the note and the outline go.
    key(kOGLKeyBackspace);
    EXPECT_EQ(box.value().size(), capacity - 1);
    EXPECT_EQ(alertPixels(underTheBox()), 0);
    EXPECT_EQ(alertPixels(theBox()), 0);
    // Full and refusing again, then sent: the box is empty and says nothing more.
    type(3);
    EXPECT_GT(alertPixels(underTheBox()), 20);
    key(kOGLKeyEnter);
    EXPECT_TRUE(box.value().empty());
    EXPECT_EQ(alertPixels(underTheBox()), 0);
    EXPECT_EQ(alertPixels(theBox()), 0);
  }
}

}  // namespace
