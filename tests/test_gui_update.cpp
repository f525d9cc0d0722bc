// The update dialog against an HTTP server on 127.0.0.1, in a temporary program folder: the check,
// a package installed under its signed manifest, refused manifests and packages (replayed,
// downgraded, oversized, altered) leaving the folder unchanged byte for byte, cancel during a slow
// download, an installed copy, and the menu entry of the main window.
#include "UpdateFixtures.h"
#include "app/help/UnitUpdate.h"
#include "app/window/UnitStormCalc.h"
#include "common/TextFile.h"
#include "online/UpdateClient.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{
// Answers GET requests from a table of paths; a route may trickle its body slowly.
class TinyHttpServer : public QObject
{
  public:
    // A reply the server can give. The defaults mean that setting just a body yields a 200 sent at
    // once, and `Route{404, "not found"}` fills the fields in this order.
    struct Route {
        int status = 200;
        QByteArray body;
        int trickleMs = 0; // > 0: 1 KiB every trickleMs
    };
    // Keys are compared with the path as it stands in the request line, so a space has to be
    // written as %20 here.
    QMap<QString, Route> routes;
    // Request heads in order of arrival, without the closing blank line. Tests count them to prove
    // what the client did and did not ask for.
    QList<QByteArray> heads;

    // No port is given, so the system picks a free one; url() therefore gives usable addresses
    // only after this has succeeded. The loop is needed because one newConnection signal may stand
    // for several waiting sockets.
    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    // The path goes in as given, without percent-encoding, so a raw space stays raw in the address
    // handed to the client.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

  private:
    // Collects one socket's bytes until the request head is complete, then answers from the route
    // table and closes. The lambdas have the socket as context, so they stop with it.
    void serve(QTcpSocket *s)
    {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            QByteArray &buffer = m_buffers[s];
            buffer += s->readAll();
            // A head may arrive in several reads. Until the blank line is there, the bytes stay in
            // m_buffers and the next readyRead carries on.
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The head has to be copied before the entry is removed: buffer is a reference into
            // m_buffers and dangles after that.
            const QByteArray head = buffer.left(end);
            // One request a connection; a later socket may reuse this one's address.
            m_buffers.remove(s);
            heads.append(head);
            // "GET /update.php HTTP/1.1" splits at the spaces into three parts, and part 1 is the
            // path. A malformed line gives an empty path, which falls to the 404 unless a route
            // has that key.
            const QString path = QString::fromLatin1(head.split(' ').value(1));
            // The route is copied, so a reply still trickling is not disturbed when a test changes
            // or clears the table.
            const Route route = routes.value(path, Route{404, "not found"});
            // The reason phrase is a fixed "X", which is why the expected text for a 500 ends in
            // "HTTP 500 X". Content-Length is the full body size even for a trickled reply, so the
            // client knows the total from the start.
            s->write("HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Length: " +
                     QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n");
            // disconnectFromHost() closes after the pending bytes have been written, so the body
            // is not cut short.
            if (route.trickleMs <= 0) {
                s->write(route.body);
                s->disconnectFromHost();
                return;
            }
            // The timer is a child of the socket, so a client that hangs up also ends the trickle.
            auto *timer = new QTimer(s);
            // The offset must survive from tick to tick, and the lambda's captures are const,
            // hence the shared pointer.
            auto offset = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, s, [s, timer, offset, body = route.body] {
                // The end is noticed one tick after the last piece. A body of 2500 bytes goes out
                // as 1024, 1024 and 452; the offset is then 3072 and the fourth tick closes the
                // connection.
                if (*offset >= body.size()) {
                    timer->stop();
                    s->disconnectFromHost();
                    return;
                }
                s->write(body.mid(*offset, 1024));
                *offset += 1024;
            });
            timer->start(route.trickleMs);
        });
    }
    QTcpServer m_server;
    // Holds the incomplete heads by socket; serve() drops an entry as soon as its head is
    // complete.
    QMap<QTcpSocket *, QByteArray> m_buffers;
};

// Takes the place of the desktop's browser. QDesktopServices calls the handler by slot name, so
// open() has to be a real slot and the class needs Q_OBJECT.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

using Snapshot = QMap<QString, QByteArray>; // relative path -> contents ("<dir>" for a folder)

// Reads a whole tree into a map so that two states can be compared with ==. Hidden and system
// entries are included, so a stray file of that kind also counts as a change. A file that cannot
// be opened is recorded as "?".
Snapshot snapshot(const QString &folder)
{
    Snapshot s;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        s.insert(QDir(folder).relativeFilePath(path),
                 it.fileInfo().isDir() ? QByteArray("<dir>")
                                       : (f.open(QIODevice::ReadOnly) ? f.readAll() : "?"));
    }
    return s;
}

// Creates the missing parent folders first, so a path such as res/北京.jpg works in an empty program
// folder.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// The exact Accept value the check request must carry; check() looks for it literally in the
// recorded head.
const char kAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
} // namespace

// Each test starts from a fresh program folder made by init(), sets the server's routes, opens the
// dialog through check(options) and then compares boxes, requests and folder contents. Starting
// and ending the program are replaced by records, so an update can run to its end inside the test
// process.
class TestGuiUpdate : public QObject
{
    Q_OBJECT
    TinyHttpServer m_http;
    // The public half of m_publisher goes into the options. m_other signs manifests that are well
    // formed but must be refused.
    SigningKey m_publisher, m_other;
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_root; // holds the program folder, so escapes would show
    // Ends with a slash, because file names are appended to it directly.
    QString m_folder;
    // A message box blocks the code that opened it, but its own event loop still runs timers. This
    // one closes the box so the test can go on.
    QTimer m_watchdog;
    // The boxes closed so far, as "title:text", in the order they appeared.
    QStringList m_boxes;
    QStringList m_started;
    int m_ended = 0;

    // Options for a portable copy that checks against the local server. Call it after init(),
    // since it reads the server's port and the current folder; tests then alter single fields.
    UpdateOptions options()
    {
        UpdateOptions o;
        o.checkUrl = m_http.url(QStringLiteral("/update.php"));
        o.publicKey = m_publisher.publicBase64();
        o.makerUrl = QStringLiteral("https://maker.example/download");
        o.programFolder = m_folder;
        o.programFile = m_folder + QStringLiteral("rainledger");
        o.copy = UpdateOptions::Copy::Portable;
        // Records the path and reports success, so the update goes on as if the new program had
        // started.
        o.startProgram = [this](const QString &p) {
            m_started << p;
            return true;
        };
        // Counts instead of quitting, as a real end would take the test process with it.
        o.endProgram = [this] { ++m_ended; };
        o.pauseMs = 10;
        return o;
    }

    // The check; returns the dialog when it is shown, null when the check showed a box instead.
    TFormUpdate *check(const UpdateOptions &o)
    {
        // The dialog may delete itself while the event loop runs below; the QPointer then turns
        // null instead of dangling.
        QPointer<TFormUpdate> dialog = CheckForUpdate(nullptr, o);
        QSignalSpy done(dialog.data(), &TFormUpdate::checkFinished);
        // wait() counts only signals that arrive while it runs, so the list is looked at as well
        // before a timeout is reported as null.
        if (!done.wait(10000) && done.isEmpty())
            return nullptr;
        if (!done.first().first().toBool()) // gone at once, or the caller sees it stayed
            return QTest::qWaitFor([&] { return dialog.isNull(); }, 5000) ? nullptr : dialog.data();
        return dialog.data();
    }

    // The check announces 2.1 at "/pkg/update 2.1.zip"; the package and its manifest are served.
    void serveUpdate(const QByteArray &package, const QByteArray &manifest, bool withManifest = true)
    {
        // The announced address has a raw space, while the routes below use %20, the form in which
        // the client's request arrives.
        m_http.routes[QStringLiteral("/update.php")] = {
            200, "2.1|" + m_http.url(QStringLiteral("/pkg/update 2.1.zip")).toUtf8() + "\r\n新增城市@@@@"};
        m_http.routes[QStringLiteral("/pkg/update%202.1.zip")] = {200, package};
        // The manifest's path is the package's path plus ".manifest". Without this route the
        // server answers 404.
        if (withManifest)
            m_http.routes[QStringLiteral("/pkg/update%202.1.zip.manifest")] = {200, manifest};
        else
            m_http.routes.remove(QStringLiteral("/pkg/update%202.1.zip.manifest"));
    }
    // Signs with the publisher's key. The defaults match what serveUpdate() announces; other
    // values give a manifest with a valid signature but the wrong version or file name.
    QByteArray manifestOf(const QByteArray &package, const QString &version = QStringLiteral("2.1"),
                          const QString &file = QStringLiteral("update 2.1.zip")) const
    {
        return m_publisher.manifest(package, version, file);
    }

    // The list in update.ini is GBK text with CR LF line ends and backslashes, whereas the
    // archive's entries use forward slashes, so installing it exercises both conversions. Its
    // first line is the program the install test expects to be started.
    static QByteArray goodPackage()
    {
        return MakeZip({{QStringLiteral("update.ini"),
                         ToGbk(QStringLiteral(
                             "rainledger-2.1\r\nres\\新图.jpg\r\n软件说明书.pdf\r\n\r\nupdate.ini\r\n"))},
                        {QStringLiteral("rainledger-2.1"), "#!/bin/sh\necho new\n"},
                        {QStringLiteral("res/新图.jpg"), "new picture"},
                        {QStringLiteral("软件说明书.pdf"), "new manual"}});
    }

  private Q_SLOTS:
    // The environment is set before any test creates a window, so settings looked up through the
    // home folder land in the temporary one.
    void initTestCase()
    {
        QVERIFY(m_http.start());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            // The update dialog is modal too and must stay open; the cast lets just message boxes
            // through and also copes with no modal widget.
            if (auto *box = qobject_cast<QMessageBox *>(m)) {
                m_boxes << box->windowTitle() + QLatin1Char(':') + box->text();
                box->close();
            }
        });
    }
    // Qt Test runs this before each data row as well, so a row cannot inherit files, routes or
    // boxes from the one before.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        // The name is not ASCII on purpose of the paths tested here, and the folder lies one level
        // below m_root, so a file written to "../" still lands inside the tree that
        // refusedPackage() compares.
        m_folder = m_root->filePath(QStringLiteral("程序")) + QLatin1Char('/');
        // The running installation, as its carried file list names it, and the user's own file.
        writeFile(m_folder + QStringLiteral("rainledger"), "old program");
        writeFile(m_folder + QStringLiteral("软件说明书.pdf"), "old manual");
        // Neither this picture nor the log below is named in the old update.ini, yet
        // installSignedPackage() expects both to be gone afterwards.
        writeFile(m_folder + QStringLiteral("res/北京.jpg"), "old picture");
        writeFile(m_folder + QStringLiteral("更新日志.txt"), "old log");
        writeFile(m_folder + QStringLiteral("update.ini"), "rainledger\r\n");
        writeFile(m_folder + QStringLiteral("自定义暴雨强度公式.txt"), "user formulas");
        m_http.routes.clear();
        m_http.heads.clear();
        m_boxes.clear();
        m_started.clear();
        m_ended = 0;
        m_watchdog.start(20);
    }
    // Runs after a failed test too, so a dialog left open by an early return does not reach the
    // next one. The short wait lets the events queued by closing be handled.
    void cleanup()
    {
        m_watchdog.stop();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormUpdate *>(w))
                w->close();
        QTest::qWait(20);
    }

    // Each row fills either memo or box; check() takes an empty memo to mean that no dialog may
    // remain.
    void check_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("memo"); // the dialog's news; empty: no dialog
        QTest::addColumn<QString>("box");  // "title:text" of the box shown instead
        QTest::newRow("2.03 is up to date") << 200 << QByteArray("2.03|http://h/p.zip|x@@@@") << QString()
                                            << QStringLiteral("提示:已经是最新版本了");
        // The first two fields are version and address. The rest is news, where both "|" and CR LF
        // become line breaks, and text after "@@@@" is dropped.
        QTest::newRow("2.1 offers the update, | and CR LF lines")
            << 200 << QByteArray("2.1|http://h/p.zip|修正一|修正二\r\n修正三@@@@不算")
            << QStringLiteral("修正一\n修正二\n修正三") << QString();
        // Version and address are readable here, but without the end marker the reply counts as
        // cut off and no update is offered.
        QTest::newRow("no end marker")
            << 200 << QByteArray("2.1|http://h/p.zip|修正一") << QString()
            << QStringLiteral("错误:出错：更新服务器的回复不完整（没有结束标记“@@@@”）");
        QTest::newRow("version not a number")
            << 200 << QByteArray("新版|http://h/p.zip@@@@") << QString()
            << QStringLiteral("错误:出错：更新服务器回复的版本号不是数字：新版");
        QTest::newRow("http error") << 500 << QByteArray("2.1|http://h/p.zip@@@@") << QString()
                                    << QStringLiteral("错误:出错：服务器返回错误 HTTP 500 X");
    }
    void check()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, memo);
        QFETCH(QString, box);
        m_http.routes[QStringLiteral("/update.php")] = {status, body};
        TFormUpdate *dialog = check(options());
        if (memo.isEmpty()) {
            QVERIFY(!dialog);
            QCOMPARE(m_boxes, QStringList{box});
        } else {
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible() && dialog->isModal());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("自动升级"));
            QCOMPARE(dialog->Memo_WhatNew->toPlainText(), memo);
            QCOMPARE(dialog->ini_DownZipURL, QStringLiteral("http://h/p.zip"));
            QCOMPARE(dialog->Button_OK->text(), QStringLiteral("升级"));
            QVERIFY(m_boxes.isEmpty());
        }
        // One request: the check alone must not fetch the package or its manifest.
        QCOMPARE(m_http.heads.size(), 1);
        QVERIFY(m_http.heads.first().startsWith("GET /update.php HTTP/1.1"));
        QVERIFY(m_http.heads.first().contains("\r\nUser-Agent: HydroTallyUpdate"));
        QVERIFY(m_http.heads.first().contains(QByteArray("\r\nAccept: ") + kAccept));
    }

    void checkWithoutServer()
    {
        UpdateOptions o = options();
        // Nothing is expected to listen on port 1, so the connection fails. Just the start of the
        // message is compared, since the rest depends on the network error.
        o.checkUrl = QStringLiteral("http://127.0.0.1:1/update.php");
        QVERIFY(!check(o));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().startsWith(QStringLiteral("错误:出错：网络错误：")),
                 qPrintable(m_boxes.first()));
    }

    // A new program file and a picture under res: both installed, the new program started, the
    // old installation's files gone, the emptied update folder removed, the bar exactly full.
    void installSignedPackage()
    {
        const QByteArray package = goodPackage();
        serveUpdate(package, manifestOf(package));
        TFormUpdate *dialog = check(options());
        QVERIFY(dialog);
        dialog->Button_OK->click();
        // The click only begins the work; the downloads go on in the event loop, so the test waits
        // for the final step, ending the old program.
        QTRY_COMPARE_WITH_TIMEOUT(m_ended, 1, 10000);
        QCOMPARE(m_boxes,
                 QStringList{QStringLiteral(
                     "提示:防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载")});
        QVERIFY(!dialog->Button_OK->isEnabled());
        // The bar's range is the package's bytes plus a fixed 1000000, so it can be full only
        // after more than the download has been counted.
        QCOMPARE(dialog->ProgressBar1->maximum(), package.size() + 1000000);
        QCOMPARE(dialog->ProgressBar1->value(), dialog->ProgressBar1->maximum());

        const QString program = m_folder + QStringLiteral("rainledger-2.1");
        QCOMPARE(m_started, QStringList{program});
        QVERIFY(QFileInfo(program).isExecutable());
        // The comparison is exact, so it also proves what is absent: the old program, the old
        // picture, the log and the update folder.
        const Snapshot after = snapshot(m_folder);
        const Snapshot expected{
            {QStringLiteral("rainledger-2.1"), "#!/bin/sh\necho new\n"},
            {QStringLiteral("res"), "<dir>"},
            {QStringLiteral("res/新图.jpg"), "new picture"},
            {QStringLiteral("软件说明书.pdf"), "new manual"},
            {QStringLiteral("update.ini"),
             ToGbk(
                 QStringLiteral("rainledger-2.1\r\nres\\新图.jpg\r\n软件说明书.pdf\r\n\r\nupdate.ini\r\n"))},
            {QStringLiteral("自定义暴雨强度公式.txt"), "user formulas"}};
        QCOMPARE(after, expected);
        // The manifest first: nothing is downloaded that it does not vouch for.
        QCOMPARE(m_http.heads.size(), 3);
        QVERIFY(m_http.heads.at(1).startsWith("GET /pkg/update%202.1.zip.manifest HTTP/1.1"));
        QVERIFY(m_http.heads.at(2).startsWith("GET /pkg/update%202.1.zip HTTP/1.1"));
    }

    // Each refused manifest or package: the box says why, nothing is unpacked, installed or
    // started, and the program folder (and the folder around it) is unchanged byte for byte. A
    // refused manifest means the package is never requested.
    void refusedPackage_data()
    {
        // kind selects the alteration made in refusedPackage(), and reason is the start of the
        // expected message. requests counts from the check: 1 is the check alone, 2 adds the
        // manifest, 3 adds the package.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("requests");
        QTest::newRow("manifest signature wrong")
            << 0 << QStringLiteral("更新包未通过校验（签名与发布者的公钥不符）") << 2;
        QTest::newRow("missing manifest")
            << 1 << QStringLiteral("更新包未通过校验（无法取得更新清单：服务器返回错误 HTTP 404") << 2;
        QTest::newRow("manifest signed by another key")
            << 2 << QStringLiteral("更新包未通过校验（签名与发布者的公钥不符）") << 2;
        QTest::newRow("unsigned manifest")
            << 3 << QStringLiteral("更新包未通过校验（更新清单没有签名）") << 2;
        QTest::newRow("no public key in this build")
            << 4 << QStringLiteral("更新包未通过校验（本程序没有配置发布者的公钥）") << 1;
        QTest::newRow("../ entry, properly signed")
            << 5 << QStringLiteral("更新包被拒绝：压缩包中的路径不安全：../evil.txt") << 3;
        QTest::newRow("list names a file outside")
            << 6 << QStringLiteral("更新包被拒绝：文件清单中的路径在程序文件夹以外") << 3;
        // 2.04 is newer than the running 2.03 and correctly signed, so only the comparison with
        // the announced 2.1 can refuse it.
        QTest::newRow("replayed: the signed 2.04 under the announced 2.1")
            << 7 << QStringLiteral("更新包未通过校验（更新清单的版本 2.04 不是服务器宣布的版本 2.1）") << 2;
        // 2.02 differs from the announced 2.1 as well, but the message expected is the one about
        // being older than the program.
        QTest::newRow("downgraded: the signed 2.02")
            << 8 << QStringLiteral("更新包未通过校验（更新清单的版本 2.02 不比本程序的版本 2.03 新）") << 2;
        QTest::newRow("oversized: more bytes than the manifest's size")
            << 9 << QStringLiteral("更新包未通过校验（服务器发送的更新包超过更新清单写的") << 3;
        QTest::newRow("another package of the same size")
            << 10 << QStringLiteral("更新包未通过校验（更新包的 SHA-256 与更新清单不符）") << 3;
        QTest::newRow("manifest size above the limit")
            << 11 << QStringLiteral("更新包未通过校验（更新包有") << 2;
        QTest::newRow("unpacks beyond the limit")
            << 12 << QStringLiteral("更新包被拒绝：更新包解压后超过 65536 字节") << 3;
        QTest::newRow("manifest of another file")
            << 13
            << QStringLiteral(
                   "更新包未通过校验（更新清单的文件名 update 2.0.zip 与下载地址的 update 2.1.zip 不符）")
            << 2;
        QTest::newRow("shorter than the manifest's size")
            << 14 << QStringLiteral("更新包未通过校验（更新包有") << 3;
    }
    void refusedPackage()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(int, requests);
        QByteArray package = goodPackage();
        // Kinds 5, 6 and 12 alter the package before the manifest is made, so signature, size and
        // hash all match and the refusal must come from looking at the contents.
        if (kind == 5)
            package = MakeZip({{QStringLiteral("update.ini"), "rainledger-2.1\r\n"},
                               {QStringLiteral("rainledger-2.1"), "#!/bin/sh\n"},
                               {QStringLiteral("../evil.txt"), "evil"}});
        // Here the archive's entry names are harmless and it is the line in update.ini that leads
        // out of the folder.
        if (kind == 6)
            package = MakeZip({{QStringLiteral("update.ini"), "rainledger-2.1\r\n..\\evil.txt\r\n"},
                               {QStringLiteral("rainledger-2.1"), "#!/bin/sh\n"},
                               {QStringLiteral("evil.txt"), "evil"}});
        if (kind == 12)
            package = MakeZip({{QStringLiteral("update.ini"), "rainledger-2.1\r\n"},
                               {QStringLiteral("rainledger-2.1"), QByteArray(1 << 20, '\0')}});
        QByteArray manifest = manifestOf(package);
        // From here on the served bytes may differ from the ones the manifest was signed for.
        QByteArray served = package;
        // Puts a 1 before the number, so size=500 would become size=1500, while the signature
        // still belongs to the old text.
        if (kind == 0)
            manifest.replace("size=", "size=1");
        if (kind == 2)
            manifest = m_other.manifest(package, QStringLiteral("2.1"), QStringLiteral("update 2.1.zip"));
        if (kind == 3)
            manifest = manifest.left(manifest.indexOf("signature="));
        if (kind == 7)
            manifest = manifestOf(package, QStringLiteral("2.04"));
        if (kind == 8)
            manifest = manifestOf(package, QStringLiteral("2.02"));
        if (kind == 9)
            served = package + QByteArray(300 * 1024, 'x');
        // Flipping one bit in the middle keeps the size, so the hash is what has to catch it.
        if (kind == 10)
            served[served.size() / 2] = char(served.at(served.size() / 2) ^ 1);
        if (kind == 13)
            manifest = manifestOf(package, QStringLiteral("2.1"), QStringLiteral("update 2.0.zip"));
        if (kind == 14)
            served.chop(1);
        serveUpdate(served, manifest, kind != 1);
        UpdateOptions o = options();
        if (kind == 4)
            o.publicKey.clear();
        if (kind == 11)
            o.maxPackageSize = 100;
        // The archive holds 1048576 zero bytes, which compress to very little: the package is
        // small, and the limit is passed only while unpacking.
        if (kind == 12)
            o.maxUnpackedSize = 65536;

        // Taken of the root rather than the program folder, so a file written beside that folder
        // shows up too.
        const Snapshot before = snapshot(m_root->path());
        TFormUpdate *dialog = check(o);
        QVERIFY(dialog);
        dialog->Button_OK->click();
        // The first box is the notice shown before the download; the second gives the refusal.
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 10000);
        QVERIFY2(m_boxes.at(1).startsWith(QStringLiteral("错误:出错：") + reason), qPrintable(m_boxes.at(1)));
        // Leaves time for a late write or program start to show before the state is compared.
        QTest::qWait(50);
        QCOMPARE(snapshot(m_root->path()), before);
        QVERIFY(m_started.isEmpty());
        QCOMPARE(m_ended, 0);
        QCOMPARE(m_http.heads.size(), requests);
    }

    // A download into a file stops at its limit: nothing past it is written.
    void downloadStopsAtLimit()
    {
        m_http.routes[QStringLiteral("/big")] = {200, QByteArray(200 * 1024, 'x')};
        // 204800 bytes are announced and sent in pieces of 1024, so the fifth piece would bring
        // the total to 5120, past the limit of 5000.
        m_http.routes[QStringLiteral("/big")].trickleMs = 1;
        QBuffer sink;
        QVERIFY(sink.open(QIODevice::WriteOnly));
        UpdateClient client;
        QSignalSpy done(&client, &UpdateClient::finished);
        client.get(m_http.url(QStringLiteral("/big")), &sink, 5000);
        QVERIFY(done.wait(10000));
        QVERIFY(!client.ok());
        QVERIFY(client.tooLong());
        QVERIFY2(sink.size() <= 5000, qPrintable(QString::number(sink.size())));
    }

    // Cancel while the package trickles in: the dialog closes without a message and the
    // installation is untouched (the partial package may stay in update/).
    void cancelDuringSlowDownload()
    {
        // The padding makes the download long enough to interrupt: over 400 pieces at 20 ms each
        // take at least 8 seconds. The manifest is made for the padded package, so it is not
        // refused beforehand.
        const QByteArray package = goodPackage() + QByteArray(400 * 1024, 'x');
        serveUpdate(package, manifestOf(package));
        m_http.routes[QStringLiteral("/pkg/update%202.1.zip")].trickleMs = 20;
        const Snapshot before = snapshot(m_folder);
        QPointer<TFormUpdate> dialog = check(options());
        QVERIFY(dialog);
        dialog->Button_OK->click();
        // A value above 2048 shows that the package is really arriving, so the cancel falls in the
        // middle of the transfer.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->ProgressBar1->value() > 2048, 10000);
        QCOMPARE(dialog->ProgressBar1->maximum(), package.size() + 1000000);
        dialog->Button_Cancle->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
        // About ten more trickle ticks would fit in this time; a reaction to late data would show
        // as a box or a changed file.
        QTest::qWait(200);
        QCOMPARE(m_boxes.size(), 1); // only the notice before the download
        Snapshot after = snapshot(m_folder);
        // Only these two entries are forgiven. Another file left in the update folder still fails
        // the comparison.
        after.remove(QStringLiteral("update"));
        after.remove(QStringLiteral("update/update.zip"));
        QCOMPARE(after, before);
        QVERIFY(m_started.isEmpty());
        QCOMPARE(m_ended, 0);
    }

    // A copy installed by the package manager offers the download page and replaces nothing.
    void installedCopyOffersDownloadPage()
    {
        m_http.routes[QStringLiteral("/update.php")] = {200, "2.1|http://h/p.zip|x@@@@"};
        UrlCatcher catcher;
        // Has to be set before the click, or the address would go to the desktop's real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        UpdateOptions o = options();
        o.copy = UpdateOptions::Copy::Installed;
        const Snapshot before = snapshot(m_folder);
        QPointer<TFormUpdate> dialog = check(o);
        QVERIFY(dialog);
        QVERIFY(dialog->Label_Installed->isVisible());
        QCOMPARE(dialog->Button_OK->text(), QStringLiteral("下载页面"));
        dialog->Button_OK->click();
        // The click has already delivered the address, and the handler must not outlive the local
        // catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://maker.example/download"))});
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(m_http.heads.size(), 1);
        QCOMPARE(snapshot(m_folder), before);
        QVERIFY(m_boxes.isEmpty());
    }

    // The main window's "检查更新..." runs the check, one at a time.
    void menuEntry()
    {
        m_http.routes[QStringLiteral("/update.php")] = {200, "2.03|http://h/p.zip@@@@", 0};
        // The menu entry takes its options from this shared object, so it must be set before the
        // trigger, and the last line puts the build's own settings back for later code.
        MenuUpdateOptions() = options();
        StormCalcOptions so;
        so.userFormulaFile = m_home.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        so.iniFileName = m_home.filePath(QStringLiteral("options.ini"));
        TFormStormCalc w(so);
        QAction *entry = w.findChild<QAction *>(QStringLiteral("Menu_Update"));
        QVERIFY(entry && entry->isEnabled());
        QCOMPARE(entry->text(), QStringLiteral("检查更新..."));
        entry->trigger();
        // trigger() returns while the check is still running; the disabled entry is what keeps a
        // second check from starting.
        QVERIFY(!entry->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(entry->isEnabled(), 10000);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("提示:已经是最新版本了")});
        MenuUpdateOptions() = UpdateOptions::FromBuildSettings();
    }
};

QTEST_MAIN(TestGuiUpdate)
#include "test_gui_update.moc"
