/*
 * Puts the English and Chinese wording of the login messages into the shared text table under the
 * numbers the header gives them; the permissions file code registers them just before it looks one
 * up.
 */
#include "delivery/PermissionTexts.h"

#include "core/Messages.h"

namespace corv::perm_text {

void RegisterPermissionTexts() {
  // The initialiser of a function-local static runs once, even when threads arrive together, so
  // repeated calls add nothing more. Both wordings of a text take their arguments in the same
  // order.
  static const bool registered = [] {
    RegisterTexts({
        {kUnrecognizedUser, "Unrecognized user", "无法识别的用户"},
        {kIncorrectPassword, "Incorrect password", "密码错误"},
        {kUnsafeFile, "The permissions file %s can be changed by other users: %s",
         "权限文件 %s 可被其他用户修改：%s"},
        {kWritableByOthers, "it is writable by its group or by everyone",
         "该文件可被其所属组或所有人写入"},
        {kOwnedByOther, "it belongs to another user", "该文件属于另一个用户"},
        {kUnreadableFile, "The permissions file %s cannot be read: %s", "无法读取权限文件 %s：%s"},
        {kLoginTitle, "Corvantile login", "Corvantile 登录"},
        {kUsername, "Username:", "用户名："},
        {kPassword, "Password:", "密码："},
        {kLineTooLong, "user line %d is longer than %d characters", "第 %d 个用户行超过 %d 个字符"},
        {kDeniedTooLong, "the denied list of user line %d is longer than %d characters",
         "第 %d 个用户行的禁止列表超过 %d 个字符"},
        {kFileGone, "it is missing, but logins are in force on this installation",
         "该文件不存在，但本安装已启用登录"},
        {kFileDangling, "it is a link to %s, which does not exist",
         "该文件是指向 %s 的链接，而目标不存在"},
    });
    return true;
  }();
  (void)registered;
}

}  // namespace corv::perm_text
