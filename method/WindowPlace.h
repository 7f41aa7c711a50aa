#pragma once
// A window's place kept in the settings file as "left,right,top,bottom"
// (screen pixels).

#include <string_view>

namespace corv {

// True when `text` holds four whole numbers separated by commas (blanks
// allowed before each number) with right > left and bottom > top; the
// outputs are set only then. Text after the fourth number is ignored.
bool ParseWindowPlace(std::string_view text, int& left, int& right, int& top, int& bottom);

}  // namespace corv
