#include "method/UserProfile.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

namespace corv {

namespace {

constexpr std::string_view kDefaultDecimalSeparator = ".";
constexpr std::string_view kDefaultShortDate = "%m/%d/%Y";

// The user's locale for one category, owned for the duration of a query.
class UserLocale {
 public:
  explicit UserLocale(int category_mask) : locale_(::newlocale(category_mask, "", nullptr)) {}
  ~UserLocale() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

  // The locale's item, or `fallback` when the locale is unknown or the item
  // is empty.
  std::string Item(nl_item item, std::string_view fallback) const {
    if (locale_ == nullptr) return std::string(fallback);
    const char* value = ::nl_langinfo_l(item, locale_);
    return value != nullptr && *value != '\0' ? value : std::string(fallback);
  }

  // True for the built-in locale a process without locale settings gets.
  bool IsPlainC(nl_item name_item) const {
    if (locale_ == nullptr) return true;
    const std::string_view name = ::nl_langinfo_l(name_item, locale_);
    return name == "C" || name == "POSIX" || name.starts_with("C.");
  }

 private:
  locale_t locale_;
};

}  // namespace

std::string UserDecimalSeparator() {
  return UserLocale(LC_NUMERIC_MASK).Item(RADIXCHAR, kDefaultDecimalSeparator);
}

std::string UserShortDateFormat() {
  const UserLocale locale(LC_TIME_MASK);
  // The plain C locale's "%m/%d/%y" has a two-digit year; the files keep four.
  if (locale.IsPlainC(_NL_LOCALE_NAME(LC_TIME))) return std::string(kDefaultShortDate);
  return locale.Item(D_FMT, kDefaultShortDate);
}

}  // namespace corv
