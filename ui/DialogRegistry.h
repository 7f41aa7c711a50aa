#pragma once
// Every dialog registers when it opens: the access check of the logged-in
// user, and tooltips for each of its controls from the tooltip file, keyed
// by the dialog key and the control's number (the "corvId" property).

#include <QPointer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QFont;
class QPoint;
class QString;
class QWidget;

namespace corv::ui {

// The property that carries a control's number.
inline constexpr const char* kControlIdProperty = "corvId";

struct DialogRegistryOptions {
  // True when the user may open the dialog with this key. Unset: every
  // dialog is allowed (no user logins in force).
  std::function<bool(std::string_view key)> allowed;
  // Shows the refusal (string 354); unset shows a message box.
  std::function<void(const std::string& text)> show_denied;
  // [Display] Tooltips: tooltips appear at all.
  std::function<bool()> tooltips_enabled;
  // [Display] Debug, read whenever a dialog opens: tooltips show their keys.
  std::function<bool()> keys_shown;
  // True while work that must not wait for a person runs (a tick, a remote
  // call, post-run): a modal dialog is then refused instead of opened.
  std::function<bool()> waiting_forbidden;
};

DialogRegistryOptions& RegistryOptions();

// Whether the logged-in user may open the dialog `key`; when not, the
// refusal has been shown (over `parent`). For windows that must not even be
// built when denied.
bool DialogAllowed(std::string_view key, QWidget* parent);

// Registers `dialog` under `key`. False when access is denied: the refusal
// has been shown and the dialog must close as if cancelled.
bool RegisterDialog(QDialog* dialog, std::string_view key);

// RegisterDialog, then the dialog's own exec(); Rejected when denied or
// when no one may be waited for.
int ExecDialog(QDialog* dialog, std::string_view key);

// The dialogs open now, with their keys.
std::vector<std::pair<QPointer<QDialog>, std::string>> RegisteredDialogs();

// The number a list item's tooltip is filed under: the control's number
// times 10, 100 or 1000 (items 1-9, 10-99, beyond) plus the item number.
unsigned ListItemKeyNumber(unsigned control, int index);

// A tooltip text at most `max_width` pixels wide in `font`: unchanged when
// it fits, else rich text wrapped at that width (line breaks kept).
QString WrappedTooltip(const QString& text, const QFont& font, int max_width);

// Shows `text` as the tooltip of `widget` at `global`, at most half the
// screen wide, for 10 seconds and 20 ms a character.
void ShowControlTooltip(const QPoint& global, const QString& text, QWidget* widget);

// The tooltip of control `control` (and of its item `index`, -1 for none)
// of the dialog with key `key`. With `keys_shown` the key is shown before
// the text ("%s%u=%s", "%s%u(%u)=%s").
std::string ControlTooltip(std::string_view key, unsigned control, int index, bool keys_shown);

}  // namespace corv::ui
