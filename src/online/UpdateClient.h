#pragma once
// The HTTP client of the update check and download: one GET at a time, answered asynchronously so
// that the window keeps working; redirects followed (never from https down to http), cookies
// kept, 30 s without data ends the request.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;
class QNetworkAccessManager;
#include <QNetworkReply>

class UpdateClient : public QObject
{
    Q_OBJECT
  public:
    explicit UpdateClient(QObject *parent = nullptr);
    ~UpdateClient() override;

    // Starts a GET of the (percent-encoded) address. The body goes to sink when one is given,
    // otherwise it is kept in memory; either way a body longer than maxBody fails the request
    // (tooLong()) with nothing past the limit kept or written.
    // finished() follows, also for an address that cannot be requested.
    void get(const QString &address, QIODevice *sink = nullptr, qint64 maxBody = 16 << 20);
    // Drops the connection; finished() follows with aborted() true.
    void abort();
    bool busy() const { return m_reply != nullptr; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    bool ok() const { return m_ok; }
    bool aborted() const { return m_aborted; }
    bool tooLong() const { return m_tooLong; }
    QString errorText() const { return m_error; }
    QByteArray body() const { return m_body; }
    qint64 received() const { return m_received; }

  Q_SIGNALS:
    void workBegin(qint64 expected); // the expected size, -1 when the server does not say
    void work(qint64 count);         // bytes received so far
    void finished();

  private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &message);
    void failTooLong();

    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    QIODevice *m_sink = nullptr;
    qint64 m_maxBody = 0;
    int m_timeout = 30000;
    bool m_begun = false;
    bool m_ok = false;
    bool m_aborted = false;
    bool m_tooLong = false;
    QString m_error;
    QByteArray m_body;
    qint64 m_received = 0;
};
