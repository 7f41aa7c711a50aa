/*
 * Connects the station to D-Bus clients and to the results window's copy and link commands. Start
 * installs callbacks on the results link and the window hooks, then exports one control object and
 * one link object per channel, and requests the bus name last, when the objects can already
 * answer. Calls from clients are passed on to the station's remote and results link, while changes
 * come back through link.changed and leave as a Changed signal. Stop undoes all of this and also
 * runs at the beginning of Start and in the destructor.
 */
#include "ui/AutomationService.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QMimeData>
#include <QTimer>
#include <algorithm>

#include "core/Messages.h"
#include "platform/Host.h"
#include "station/Station.h"
#include "ui/ResultsCommands.h"
#include "ui/ResultsWindow.h"

namespace corv::ui {

namespace {

constexpr int kNotRegistered = 20600;  // "Didn't register Active Object"

void RegisterAutomationTexts() {
  // The static initialiser runs once per process, so repeated calls of Start do not register the
  // text again.
  static const bool registered = [] {
    RegisterTexts({{kNotRegistered, "Didn't register Active Object", "未能注册活动对象"}});
    return true;
  }();
  (void)registered;
}

// The link record another program pastes a live link from: the service,
// topic and item as ANSI texts, each ended by a zero byte, and a final zero.
QByteArray LinkRecord(int channel) {
  // For channel 0 the record is "Corvantile", zero, "Channel 1", zero, the item, zero, zero: the
  // argument counts from 0, the text from 1.
  QByteArray record;
  for (const QByteArray& part :
       {QByteArray("Corvantile"), QByteArray("Channel ") + QByteArray::number(channel + 1),
        QByteArray(kResultsItem)}) {
    record += part;
    // Appended as a single char; a string literal "\0" would count as empty and add nothing.
    record += '\0';
  }
  record += '\0';
  return record;
}

}  // namespace

// Takes the number counted from 1, so callers holding a channel index pass k + 1.
QString LinkPath(int channel_number) {
  return QStringLiteral("/Corvantile/Channel_%1").arg(channel_number);
}

// Every call from the bus runs in a no-wait scope: a modal box here would
// hold the reply past the client's time-out and serve the next call in its
// nested loop, one loop deeper each time.
qint16 ControlObject::LoadControlFile(const QString& path) {
  const Host::NoWaitScope no_wait(station_.host());
  if (path.isEmpty()) return 0;
  return station_.remote().LoadControlFile(path.toStdString()) ? 1 : 0;
}

// The timer keeps its own copy of the callback and has the application as context, so the ending
// does not depend on this object still existing when the event loop comes round.
void ControlObject::Quit() {
  const Host::NoWaitScope no_wait(station_.host());
  // After the reply has gone: the program ends without its save question.
  if (quit_)
    QTimer::singleShot(0, qApp, quit_);
  else
    QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
}

qint16 ControlObject::IsDataAvailable(qint16 channel) {
  const Host::NoWaitScope no_wait(station_.host());
  // Limits the count to what the 16-bit reply can hold: 40000 is reported as 32767, where the cast
  // alone would turn it into -25536.
  return static_cast<qint16>(std::min(station_.remote().IsDataAvailable(channel), 0x7FFF));
}

qint32 ControlObject::ReadData(qint16 channel) {
  const Host::NoWaitScope no_wait(station_.host());
  return station_.remote().ReadData(channel);
}

qint16 ControlObject::Running(qint16 channel) {
  const Host::NoWaitScope no_wait(station_.host());
  return static_cast<qint16>(station_.remote().Running(channel));
}

void ControlObject::SetRunning(qint16 channel, qint16 running) {
  const Host::NoWaitScope no_wait(station_.host());
  // Any non-zero value means running, so a client may send -1 as well as 1 for true.
  station_.remote().SetRunning(channel, running != 0);
}

QString LinkObject::Topic() const {
  // The same wording as the topic in LinkRecord; a change to one has to be made to the other as
  // well.
  return QStringLiteral("Channel %1").arg(channel_ + 1);
}

bool LinkObject::KnownItem(const QString& item) {
  if (item == QLatin1String(kResultsItem)) return true;
  // An error reply needs a pending bus message, which a direct call from within the program does
  // not have. Once the error is sent, Qt ignores the slot's return value, so callers can simply
  // return.
  if (calledFromDBus())
    sendErrorReply(QStringLiteral("org.corvantile.Corvantile.Error.UnknownItem"),
                   QStringLiteral("no item %1").arg(item));
  return false;
}

QString LinkObject::Request(const QString& item) {
  const Host::NoWaitScope no_wait(station_.host());
  if (!KnownItem(item)) return {};
  // No value means no data and becomes an error, which lets a client tell it from a results text
  // that is merely empty.
  const std::optional<std::string> text = station_.results_link().Text(channel_);
  if (!text) {
    if (calledFromDBus())
      sendErrorReply(QStringLiteral("org.corvantile.Corvantile.Error.NoData"),
                     QStringLiteral("no data for %1").arg(Topic()));
    return {};
  }
  return QString::fromStdString(*text);
}

void LinkObject::Advise(const QString& item) {
  const Host::NoWaitScope no_wait(station_.host());
  if (!KnownItem(item) || !calledFromDBus()) return;
  // The sender's name on the bus identifies the client, both for the watcher and for the list of
  // advised clients.
  const QString client = message().service();
  watcher_.addWatchedService(client);
  station_.results_link().Advise(channel_, client.toStdString());
}

void LinkObject::Unadvise(const QString& item) {
  const Host::NoWaitScope no_wait(station_.host());
  // The client stays on the watcher, which all channels share; removing it here would miss the
  // departure of a client still advised on another channel.
  if (!KnownItem(item) || !calledFromDBus()) return;
  station_.results_link().Unadvise(channel_, message().service().toStdString());
}

AutomationService::AutomationService(Station& station, QObject* parent)
    : QObject(parent), station_(station) {}

AutomationService::~AutomationService() {
  Stop();
}

bool AutomationService::Start() {
  RegisterAutomationTexts();
  // Makes a second Start possible: links_ is filled by push_back and has to be empty for its
  // positions to match the channel numbers.
  Stop();
  // The copy commands set the data mode also when no bus is there.
  ResultsLink& link = station_.results_link();
  link.changed = [this](int channel) {
    // links_ is empty when there is no session bus, so the bounds check also drops changes that
    // nobody can receive.
    if (channel >= 0 && channel < static_cast<int>(links_.size()))
      links_[static_cast<size_t>(channel)]->EmitChanged();
  };
  link.advise_changed = [&link] { UpdateDdeMarker(link.AnyAdvise()); };
  ResultsWindowHooks& hooks = ResultsHooks();
  hooks.any_advise = [&link] { return link.AnyAdvise(); };
  hooks.update_dde = [&link](int channel) { link.Update(channel); };
  hooks.copy_link = [&link](int channel, int mode) {
    link.set_data_mode(mode);
    // The copied text stays; the link record joins it.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    auto* data = new QMimeData;
    // The text has to be copied before setMimeData, because the clipboard then takes ownership of
    // the new object and the old one is no longer valid.
    if (copied != nullptr) data->setText(copied->text());
    data->setData(QStringLiteral("application/x-corvantile-link"), LinkRecord(channel));
    QApplication::clipboard()->setMimeData(data);
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Leaves with the hooks above still installed; they stay in use until Stop.
  if (!bus.isConnected()) return false;
  watcher_ = std::make_unique<QDBusServiceWatcher>();
  watcher_->setConnection(bus);
  watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& client) {
            // The client's name is dropped from the watcher first, then its advises on the results
            // link are ended.
            watcher_->removeWatchedService(client);
            station_.results_link().ClientGone(client.toStdString());
          });
  // Copies on_quit as it is now; assigning it later has no effect until the next Start.
  control_ = std::make_unique<ControlObject>(station_, on_quit);
  if (!bus.registerObject(kControlPath, control_.get(), QDBusConnection::ExportAllSlots))
    station_.host().Warn(Message(kNotRegistered));
  for (int k = 0; k < kChannelCount; ++k) {
    // Position k holds channel k, which link.changed relies on when it indexes the vector, while
    // the path counts from 1.
    links_.push_back(std::make_unique<LinkObject>(station_, k, *watcher_));
    bus.registerObject(LinkPath(k + 1), links_.back().get(),
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                           QDBusConnection::ExportAllProperties);
  }
  // A second program on the same session keeps the name: this one then
  // serves nobody.
  running_ = bus.registerService(kBusName);
  return running_;
}

void AutomationService::Stop() {
  // control_ exists only if Start found a session bus, so without one there is nothing to
  // unregister.
  if (control_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name is given back only if this program got it; otherwise it belongs to another.
    if (running_) bus.unregisterService(kBusName);
    bus.unregisterObject(kControlPath);
    for (int k = 0; k < kChannelCount; ++k) bus.unregisterObject(LinkPath(k + 1));
  }
  ResultsLink& link = station_.results_link();
  // The callbacks are cleared before the link objects go, since link.changed captures this service
  // and reaches into links_.
  link.changed = nullptr;
  link.advise_changed = nullptr;
  ResultsWindowHooks& hooks = ResultsHooks();
  hooks.any_advise = nullptr;
  hooks.update_dde = nullptr;
  hooks.copy_link = nullptr;
  // Each link object holds a reference to the watcher, so the links are destroyed before it.
  links_.clear();
  control_.reset();
  watcher_.reset();
  running_ = false;
}

}  // namespace corv::ui
