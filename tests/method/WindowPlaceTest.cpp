/*
 * Runs a table of texts through the window place parser, checking both its verdict and that
 * rejected text leaves the first output alone.
 */
#include "method/WindowPlace.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(WindowPlaceTest, FourNumbersWithRoomBetweenThem) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"10,200,20,300", true},      {" 10, 200,\t20, +300 tail", true},
      {"10 ,200,20,300", false},  // a blank before the comma
      {"10,200,20", false},         {"200,10,20,300", false},
      {"10,200,300,300", false},  // no height
      {"99999999999,1,2,3", false}, {"", false},
  };
  for (const Case& c : cases) {
    // No case contains -1, so finding it afterwards proves that nothing was written.
    int l = -1, r = -1, t = -1, b = -1;
    EXPECT_EQ(ParseWindowPlace(c.text, l, r, t, b), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(l, 10);
      EXPECT_EQ(b, 300);
    } else {
      EXPECT_EQ(l, -1) << c.text;  // untouched
    }
  }
}

}  // namespace
}  // namespace corv
