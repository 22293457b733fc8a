/*
 * Answers HTTP requests on the loopback interface from a table of canned replies keyed by path,
 * counting requests per path. The work runs in socket signals, so an event loop must be running
 * for a reply to go out.
 */
#include "support_loopback_http_server.h"

#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer()
{
    if (!m_server.listen(QHostAddress::LocalHost)) qFatal("loopback server could not listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // A request can arrive in pieces; the shared buffer keeps them until the blank
                // line ending the headers.
                if (!buffer->contains("\r\n\r\n")) return;
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QString path =
                    requestLine.value(1).isEmpty() ? QStringLiteral("/") : QString::fromLatin1(requestLine.value(1));
                buffer->clear();
                // Counted before the lookup, so unanswered paths count too.
                ++m_requests[path];
                const auto found = m_answers.constFind(path);
                if (found == m_answers.constEnd()) return; // silent: the client's time-out has to end it
                socket->write("HTTP/1.1 " + QByteArray::number(found->status) + " Canned\r\nContent-Length: " +
                              QByteArray::number(found->body.size()) + "\r\nConnection: close\r\n\r\n" + found->body);
                // Closes only after the pending reply is written; disconnected then deletes the
                // socket.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}
