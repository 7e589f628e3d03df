#pragma once
// Only one Mivra runs at a time, yet a double-click on a ledger while Mivra is
// open must open that ledger. The second start hands its path to the running
// instance over a local socket beside the instance lock and ends.
//
// The exchange is one line each way: the path in UTF-8, percent-encoded, and a
// line feed, then
// "OK" and a line feed once the running instance has taken it. Opening comes
// later, with its own questions in the running instance's window.

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

namespace mivra {

// Listens for paths handed over by later starts.
class HandOverServer final : public QObject {
    Q_OBJECT

  public:
    explicit HandOverServer(QObject* parent = nullptr);

    // Listens at `socket_path`. The caller holds the instance lock, so a
    // socket file found there is a dead instance's and is removed first.
    bool Listen(const QString& socket_path);

  signals:
    // A later start's path; empty when it named no ledger.
    void handedOver(const QString& path);

  private:
    void OnConnection();

    QLocalServer* server_ = nullptr;
};

// Hands `path` to the instance listening at `socket_path`; true once it
// confirmed. The running instance may have taken the lock but not yet be
// listening, so connecting is retried until `timeout_ms` has passed.
bool HandOverToRunningInstance(const QString& socket_path, const QString& path,
                               int timeout_ms = 5000);

}  // namespace mivra
