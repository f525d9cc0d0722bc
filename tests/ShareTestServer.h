/*
 * Collects the bytes of each connection in its own buffer until a whole request is there, stores
 * it for the test to inspect and answers it from reply and status. Those fields and silent are
 * read only when the request is complete, so a test sets them before it sends. header(), body()
 * and parts() work on the last stored request, and parts() builds on the other two. Everything
 * runs through signals, so the test has to keep its event loop turning while it waits.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the share tests: it reads one request (headers and the
// Content-Length body), keeps it, and answers with the reply it was given, or never answers.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

class ShareTestServer : public QObject
{
  public:
    QByteArray reply = "OK";
    QByteArray status = "200 OK"; // the status line's code and reason
    bool silent = false;          // accept and read, never answer (time-out)
    QByteArray request;           // headers and body of the last request
    int requests = 0;

    ShareTestServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // A request may arrive in several pieces, so the bytes outlive one readyRead call;
                // the disconnected handler frees them.
                auto *buffer = new QByteArray;
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    buffer->append(s->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Stays 0 without a Content-Length line, and the request is then complete at
                    // its blank line.
                    qsizetype length = 0;
                    for (const QByteArray &line : buffer->left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank line's CR LF CR LF: with end at 100 and a length of 20,
                    // the request is whole at 124 bytes.
                    if (buffer->size() < end + 4 + length)
                        return;
                    request = *buffer;
                    ++requests;
                    // The request is already stored and counted, so a time-out test can still
                    // inspect it.
                    if (silent)
                        return;
                    s->write("HTTP/1.1 " + status +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
                    // Qt sends the bytes still waiting before it closes, so the reply is not cut
                    // short.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/upload.php").arg(m_server.serverPort());
    }

    // The first matching line wins, whatever its case; trimmed() also takes off the CR left by
    // splitting at LF.
    QByteArray header(const QByteArray &name) const
    {
        const qsizetype end = request.indexOf("\r\n\r\n");
        for (const QByteArray &line : request.left(end).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
    QByteArray body() const { return request.mid(request.indexOf("\r\n\r\n") + 4); }

    // The parts of a multipart/form-data body: (part headers, part content).
    QList<QPair<QByteArray, QByteArray>> parts() const
    {
        const QByteArray type = header("Content-Type");
        const qsizetype at = type.indexOf("boundary=");
        QByteArray boundary = type.mid(at + 9);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        const QByteArray delimiter = "--" + boundary;
        QList<QPair<QByteArray, QByteArray>> result;
        const QByteArray b = body();
        qsizetype pos = b.indexOf(delimiter);
        while (pos >= 0) {
            const qsizetype start = pos + delimiter.size();
            // Two hyphens right after the delimiter mark the closing one.
            if (b.mid(start, 2) == "--")
                break;
            // The CR LF before a delimiter belongs to the delimiter, so it is searched for with it
            // and stays out of the content.
            const qsizetype next = b.indexOf("\r\n" + delimiter, start);
            if (next < 0)
                break;
            const QByteArray part = b.mid(start + 2, next - start - 2);
            const qsizetype split = part.indexOf("\r\n\r\n");
            result.append({part.left(split), part.mid(split + 4)});
            // Steps over that CR LF, so pos stands on the delimiter itself again.
            pos = next + 2;
        }
        return result;
    }

    void close() { m_server.close(); }

  private:
    QTcpServer m_server;
};
