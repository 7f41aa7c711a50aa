#pragma once
// The few values that come from the user's own profile rather than from the
// settings file, taken from the user's locale (LANG, LC_ALL, LC_NUMERIC,
// LC_TIME) without touching the process's global locale.

#include <string>

namespace corv {

// The decimal separator numbers are shown with; "." when the locale does not
// say. Callers use its first character.
std::string UserDecimalSeparator();

// strftime format of the user's short date. The "C" and "POSIX" locales, and
// a locale that cannot be loaded, give "%m/%d/%Y".
std::string UserShortDateFormat();

}  // namespace corv
