#pragma once
// The program's automation service on the user's D-Bus session bus: the
// control object (load a method, quit, read samples, read and set a
// channel's running state) and one results link object per channel whose
// item "Results" serves the live results text and signals its changes.
// Nothing is offered on the system bus.

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace corv {
class Station;
}

namespace corv::ui {

inline constexpr const char* kBusName = "org.corvantile.Corvantile";
inline constexpr const char* kControlPath = "/Corvantile/Control";
inline constexpr const char* kControlInterface = "org.corvantile.Corvantile.Control";
inline constexpr const char* kLinkInterface = "org.corvantile.Corvantile.Link";
// "/Corvantile/Channel_1" .. "/Corvantile/Channel_6"
QString LinkPath(int channel_number);

class ControlObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.corvantile.Corvantile.Control")

 public:
  // `quit` ends the program (empty: the event loop ends at once).
  ControlObject(Station& station, std::function<void()> quit, QObject* parent = nullptr)
      : QObject(parent), station_(station), quit_(std::move(quit)) {}

 public Q_SLOTS:
  qint16 LoadControlFile(const QString& path);
  void Quit();
  qint16 IsDataAvailable(qint16 channel);
  qint32 ReadData(qint16 channel);
  // The Running property of a channel: read, and write.
  qint16 Running(qint16 channel);
  void SetRunning(qint16 channel, qint16 running);

 private:
  Station& station_;
  std::function<void()> quit_;
};

class LinkObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.corvantile.Corvantile.Link")
  Q_PROPERTY(QString Topic READ Topic)

 public:
  LinkObject(Station& station, int channel, QDBusServiceWatcher& watcher, QObject* parent = nullptr)
      : QObject(parent), station_(station), channel_(channel), watcher_(watcher) {}
  QString Topic() const;
  void EmitChanged() { Q_EMIT Changed(QStringLiteral("Results")); }

 public Q_SLOTS:
  // The text of the current data mode.
  QString Request(const QString& item);
  // The calling client is told of changes (Changed) until Unadvise or until
  // it leaves the bus.
  void Advise(const QString& item);
  void Unadvise(const QString& item);

 Q_SIGNALS:
  void Changed(const QString& item);

 private:
  bool KnownItem(const QString& item);
  Station& station_;
  int channel_;
  QDBusServiceWatcher& watcher_;
};

class AutomationService : public QObject {
 public:
  explicit AutomationService(Station& station, QObject* parent = nullptr);
  ~AutomationService() override;

  // Registers the objects and the bus name; false (the service stays off)
  // when there is no session bus or the name is taken. A failure to register
  // the control object shows "Didn't register Active Object".
  bool Start();
  void Stop();
  bool running() const { return running_; }

  // What a client's Quit does, once its reply has gone (set before Start;
  // empty: the event loop ends at once).
  std::function<void()> on_quit;

 private:
  Station& station_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  std::unique_ptr<ControlObject> control_;
  std::vector<std::unique_ptr<LinkObject>> links_;
  bool running_ = false;
};

}  // namespace corv::ui
