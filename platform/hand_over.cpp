#include "platform/hand_over.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace mivra {
namespace {

constexpr char kEnd = '\n';
constexpr QByteArrayView kConfirmation = "OK\n";
// A path longer than this is no file name; the connection is dropped.
constexpr qsizetype kLongestLine = 64 * 1024;

}  // namespace

HandOverServer::HandOverServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandOverServer::OnConnection);
}

bool HandOverServer::Listen(const QString& socket_path) {
    QLocalServer::removeServer(socket_path);
    return server_->listen(socket_path);
}

void HandOverServer::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLongestLine) socket->abort();
                return;
            }
            QByteArray line = socket->readLine(kLongestLine);
            if (!line.endsWith(kEnd)) {
                socket->abort();
                return;
            }
            line.chop(1);
            const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line));
            socket->write(kConfirmation.data(), kConfirmation.size());
            socket->disconnectFromServer();
            // Opening may show questions and run their event loops; the
            // socket is done with before that.
            emit handedOver(path);
        });
    }
}

bool HandOverToRunningInstance(const QString& socket_path, const QString& path, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socket_path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    // Percent-encoded, as a file name may hold a line feed of its own.
    QByteArray line = path.toUtf8().toPercentEncoding();
    line += kEnd;
    socket.write(line);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    QByteArray answer;
    while (!answer.endsWith(kEnd)) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // The answer and the close may arrive together.
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    return answer == kConfirmation;
}

}  // namespace mivra
