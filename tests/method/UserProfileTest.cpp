/*
 * Checks that the decimal separator and short date format follow the LC_ALL environment variable,
 * while the process's own C locale stays as it was. Each case sets the variable through a scoped
 * guard, then queries the functions, which must therefore read the environment at the call.
 */
#include "method/UserProfile.h"

#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace corv {
namespace {

// Runs with LC_ALL set to `locale`, restoring the environment afterwards.
class LocaleEnv {
 public:
  explicit LocaleEnv(const char* locale) {
    // LC_ALL overrides LANG and the single LC_ variables, so the result does not depend on how the
    // machine is set up.
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    ::setenv("LC_ALL", locale, 1);
  }
  ~LocaleEnv() {
    if (old_)
      ::setenv("LC_ALL", old_->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
  }
  LocaleEnv(const LocaleEnv&) = delete;
  LocaleEnv& operator=(const LocaleEnv&) = delete;

 private:
  std::optional<std::string> old_;
};

// Probes by creating a locale object and freeing it, which leaves the global locale alone.
bool LocaleInstalled(const char* name) {
  locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (locale == nullptr) return false;
  ::freelocale(locale);
  return true;
}

TEST(UserProfileTest, PlainAndUnknownLocalesGiveTheDefaults) {
  for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
    const LocaleEnv env(name);
    EXPECT_EQ(UserDecimalSeparator(), ".") << name;
    EXPECT_EQ(UserShortDateFormat(), "%m/%d/%Y") << name;
  }
}

TEST(UserProfileTest, FollowsTheUsersLocale) {
  // Without this check a missing locale would give the defaults, and the failures below would look
  // like wrong formatting.
  ASSERT_TRUE(LocaleInstalled("de_DE.UTF-8")) << "scripts/install-deps.sh generates it";
  const LocaleEnv env("de_DE.UTF-8");
  EXPECT_EQ(UserDecimalSeparator(), ",");
  EXPECT_EQ(UserShortDateFormat(), "%d.%m.%Y");
  // The process's own locale is left alone.
  EXPECT_STREQ(::localeconv()->decimal_point, ".");
}

}  // namespace
}  // namespace corv
