/*
 * Registers dialogs under a text key, refuses those the user may not open, and shows tooltips for
 * their numbered controls. ExecDialog first checks whether waiting is forbidden, then registers,
 * then runs the dialog; registration asks for permission and puts one event filter on the dialog
 * and its children. On a tooltip event the filter looks for the nearest numbered control and
 * fetches its text by key and number. The hooks in RegistryOptions are shared by all of this, and
 * an unset hook imposes no restriction.
 */
#include "ui/DialogRegistry.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QScreen>
#include <QToolTip>

#include "core/Messages.h"
#include "ui/TooltipTable.h"
#include "ui/UiTexts.h"

namespace corv::ui {

namespace {

// The guarded pointer becomes null when the dialog is deleted, so an entry may outlive its dialog
// without harm.
struct Entry {
  QPointer<QDialog> dialog;
  std::string key;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The control under the pointer: the nearest widget, from `w` up to the
// dialog, that has a number.
QWidget* NumberedControl(QWidget* w, QDialog* dialog) {
  // The climb is needed because the pointer is often over an unnumbered inner part, such as the
  // viewport of a list. It stops before the dialog, whose own number would not count.
  for (; w != nullptr && w != dialog; w = w->parentWidget())
    if (w->property(kControlIdProperty).isValid()) return w;
  return nullptr;
}

// Shows tooltips for the controls of one registered dialog.
class TooltipFilter : public QObject {
 public:
  TooltipFilter(QDialog* dialog, std::string key, bool keys_shown)
      : QObject(dialog), dialog_(dialog), key_(std::move(key)), keys_shown_(keys_shown) {}

  // Returning true swallows the event, and false leaves it to Qt and the parent widgets.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    const auto& enabled = RegistryOptions().tooltips_enabled;
    if (enabled && !enabled()) return true;
    QWidget* control = NumberedControl(widget, dialog_);
    if (control == nullptr) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    // Stays -1 for a control without items or a pointer beside them, and then the control's own
    // text is used.
    int index = -1;
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
      // indexAt expects viewport coordinates, which differ from the widget's own when the view has
      // a frame or header.
      const QPoint at = view->viewport()->mapFromGlobal(help->globalPos());
      const QModelIndex item = view->indexAt(at);
      if (item.isValid()) index = item.row();
    }
    const unsigned id = control->property(kControlIdProperty).toUInt();
    const QString text = Q(ControlTooltip(key_, id, index, keys_shown_));
    if (text.isEmpty()) {
      // Removes a tooltip still showing from the control visited before.
      QToolTip::hideText();
      return true;
    }
    ShowControlTooltip(help->globalPos(), text, widget);
    return true;
  }

 private:
  QDialog* dialog_;
  std::string key_;
  bool keys_shown_;
};

// Reaches just the children that exist now, so a dialog must be fully built before it is
// registered.
void WatchChildren(QDialog* dialog, TooltipFilter* filter) {
  dialog->installEventFilter(filter);
  for (QWidget* child : dialog->findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace

DialogRegistryOptions& RegistryOptions() {
  static DialogRegistryOptions options;
  return options;
}

// Appends the item's number, counted from 1, to the control's digits. For control 1207, index 0
// gives 12071, index 9 gives 120710 and index 99 gives 1207100. The last form has room for items
// up to 999.
unsigned ListItemKeyNumber(unsigned control, int index) {
  const unsigned n = static_cast<unsigned>(index) + 1;
  if (index <= 8) return control * 10 + n;
  if (index <= 98) return control * 100 + n;
  return control * 1000 + n;
}

QString WrappedTooltip(const QString& text, const QFont& font, int max_width) {
  const QFontMetrics metrics(font);
  bool fits = true;
  for (const QString& line : text.split('\n'))
    if (metrics.horizontalAdvance(line) > max_width) fits = false;
  // A width of 0 means that no screen was found, and the text then stays unwrapped.
  if (fits || max_width <= 0) return text;
  // Escaping comes before the line breaks are inserted, or the <br> tags would be escaped too and
  // shown as text.
  QString html = text.toHtmlEscaped();
  html.replace('\n', "<br>");
  return QString("<table width=\"%1\"><tr><td>%2</td></tr></table>").arg(max_width).arg(html);
}

// Limits the width to half the screen and lengthens the display with the text: 100 characters stay
// for 10000 + 2000 ms, or 12 seconds.
void ShowControlTooltip(const QPoint& global, const QString& text, QWidget* widget) {
  const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  const int half = screen != nullptr ? screen->geometry().width() / 2 : 0;
  QToolTip::showText(global, WrappedTooltip(text, QToolTip::font(), half), widget, {},
                     10000 + 20 * static_cast<int>(text.size()));
}

// An item without a text of its own falls back to the control's. With keys shown the result is
// never empty, so controls lacking a text also reveal their number, as in "Datalogger5(3)=" for
// control 5, index 2.
std::string ControlTooltip(std::string_view key, unsigned control, int index, bool keys_shown) {
  std::string text = LookupString(key, control);
  if (index >= 0) {
    std::string item = LookupString(key, ListItemKeyNumber(control, index));
    if (!item.empty()) text = std::move(item);
  }
  if (!keys_shown) return text;
  // Our own formats: the texts are arguments, never formats.
  if (index >= 0)
    return FormatText("%s%u(%u)=%s", {key, int64_t{control}, int64_t{index + 1}, text});
  return FormatText("%s%u=%s", {key, int64_t{control}, text});
}

// Tells the user about a refusal itself, through show_denied or else a message box, so callers
// need only give up.
bool DialogAllowed(std::string_view key, QWidget* parent) {
  const DialogRegistryOptions& options = RegistryOptions();
  if (!options.allowed || options.allowed(key)) return true;
  const std::string text = LookupString("", text::kAccessDenied);
  if (options.show_denied)
    options.show_denied(text);
  else
    QMessageBox::warning(parent, Q(LookupString(text::kProgramName)), Q(text));
  return false;
}

bool RegisterDialog(QDialog* dialog, std::string_view key) {
  const DialogRegistryOptions& options = RegistryOptions();
  if (!DialogAllowed(key, dialog->parentWidget())) return false;
  auto& entries = Entries();
  // Entries of deleted dialogs are dropped here, which keeps the list from growing with every
  // dialog opened.
  std::erase_if(entries, [](const Entry& e) { return e.dialog.isNull(); });
  entries.push_back({dialog, std::string(key)});
  // Read once per dialog, unlike tooltips_enabled, which the filter asks at each event. The filter
  // is a child of the dialog and is deleted with it.
  const bool keys_shown = options.keys_shown && options.keys_shown();
  WatchChildren(dialog, new TooltipFilter(dialog, std::string(key), keys_shown));
  return true;
}

int ExecDialog(QDialog* dialog, std::string_view key) {
  // Comes before registration, so a dialog that may not wait causes no permission message either.
  // The caller sees the same result as a cancel.
  if (const auto& forbidden = RegistryOptions().waiting_forbidden; forbidden && forbidden())
    return QDialog::Rejected;
  if (!RegisterDialog(dialog, key)) return QDialog::Rejected;
  return dialog->exec();
}

// Returns a copy with guarded pointers, so a caller may close dialogs while going through it.
std::vector<std::pair<QPointer<QDialog>, std::string>> RegisteredDialogs() {
  std::vector<std::pair<QPointer<QDialog>, std::string>> out;
  for (const Entry& e : Entries())
    if (!e.dialog.isNull()) out.emplace_back(e.dialog, e.key);
  return out;
}

}  // namespace corv::ui
