// Installing into a temporary prefix: every file lands where the desktop entry and the program
// expect it, the desktop entry and the metainfo validate, and the installed program finds its
// manual and pictures and keeps the user's files in the user's data folder. A copy of the
// command line in a writable folder of its own stays portable.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString kBuild = QStringLiteral(RL_BINARY_DIR);
const QString kAppId = QStringLiteral("cn.aqualune.RainLedger");

using Run = ProgramRun;

Run run(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    return RunProgram(program, args, {.env = env, .timeoutMs = 120000});
}

// "key: value" lines of `rainledger-cli paths`.
QMap<QString, QString> paths(const QString &cli, const QProcessEnvironment &env)
{
    QMap<QString, QString> m;
    const Run r = run(cli, {QStringLiteral("paths")}, env);
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m.insert(line.section(QStringLiteral(": "), 0, 0), line.section(QStringLiteral(": "), 1));
    return m;
}
} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_prefix;
    QProcessEnvironment m_env;

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_prefix = m_tmp.filePath(QStringLiteral("prefix"));
        const Run r = run(QStringLiteral("cmake"),
                          {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), m_prefix});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_tmp.filePath(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("home/data")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tmp.filePath(QStringLiteral("home/config")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A program ended by a signal leaves its temporary catalogue copy: keep it in here.
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("tmp"))));
        m_env.insert(QStringLiteral("TMPDIR"), m_tmp.filePath(QStringLiteral("tmp")));
    }

    void filesInPlace()
    {
        const QDir p(m_prefix);
        for (const QString &f :
             {QStringLiteral("bin/rainledger"), QStringLiteral("bin/rainledger-cli"),
              QStringLiteral("share/doc/rainledger/软件说明书.pdf"),
              QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"),
              QStringLiteral("share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg"),
              QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml")})
            QVERIFY2(QFile::exists(p.filePath(f)), qPrintable(f));
        QVERIFY(QFileInfo(p.filePath(QStringLiteral("share/rainledger/res"))).isDir());
        QVERIFY(QFileInfo(p.filePath(QStringLiteral("bin/rainledger"))).isExecutable());
    }

    // The entry starts a program of bin/ by name, with the icon installed under its name; the
    // metainfo names the entry. Both pass the desktop's own validators.
    void desktopEntryAndMetainfo()
    {
        const QString desktop =
            m_prefix + QStringLiteral("/share/applications/") + kAppId + QStringLiteral(".desktop");
        QFile f(desktop);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QString exec = QRegularExpression(QStringLiteral("(?m)^Exec=(\\S+)")).match(text).captured(1);
        const QString icon = QRegularExpression(QStringLiteral("(?m)^Icon=(\\S+)")).match(text).captured(1);
        QVERIFY(QFileInfo(m_prefix + QStringLiteral("/bin/") + exec).isExecutable());
        QVERIFY(QFile::exists(m_prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + icon +
                              QStringLiteral(".svg")));
        QVERIFY(text.contains(QStringLiteral("Name[zh_CN]=澄川汛算通")));

        const Run d = run(QStringLiteral("desktop-file-validate"), {desktop});
        QVERIFY2(d.code == 0 && d.out.trimmed().isEmpty(), qPrintable(d.out + d.err));
        const QString meta =
            m_prefix + QStringLiteral("/share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml");
        const Run a = run(QStringLiteral("appstreamcli"),
                          {QStringLiteral("validate"), QStringLiteral("--no-net"), meta});
        QVERIFY2(a.code == 0, qPrintable(a.out + a.err));
        QFile m(meta);
        QVERIFY(m.open(QIODevice::ReadOnly));
        QVERIFY(m.readAll().contains(
            QString(QStringLiteral("<launchable type=\"desktop-id\">") + kAppId + QStringLiteral(".desktop<"))
                .toUtf8()));
    }

    // The installed program reads its pictures from share/rainledger and its manual from
    // share/doc/rainledger, and keeps the user formula file in the user's data folder.
    void installedCopyFindsItsFiles()
    {
        const QString data = QDir::cleanPath(m_prefix + QStringLiteral("/share/rainledger"));
        const QString userData = m_tmp.filePath(QStringLiteral("home/data/aqualune/RainLedger"));
        const auto p = paths(m_prefix + QStringLiteral("/bin/rainledger-cli"), m_env);
        QCOMPARE(p.value(QStringLiteral("copy")), QStringLiteral("installed"));
        QCOMPARE(p.value(QStringLiteral("manual")),
                 QDir::cleanPath(m_prefix + QStringLiteral("/share/doc/rainledger/软件说明书.pdf")));
        QVERIFY2(p.value(QStringLiteral("pictures")).contains(data + QStringLiteral("/res/")),
                 qPrintable(p.value("pictures")));
        QCOMPARE(p.value(QStringLiteral("user formula file")),
                 userData + QStringLiteral("/自定义暴雨强度公式.txt"));

        const Run calc = run(m_prefix + QStringLiteral("/bin/rainledger-cli"),
                             {QStringLiteral("calc"), QStringLiteral("--province"), QStringLiteral("上海"),
                              QStringLiteral("--city"), QStringLiteral("上海")},
                             m_env);
        QVERIFY2(calc.code == 0 && calc.out.contains(QStringLiteral("暴雨强度 q =")),
                 qPrintable(calc.out + calc.err));

        // The window program starts from there (offscreen) and prepares its user data folder.
        QDir(userData).removeRecursively();
        QProcess gui;
        gui.setProcessEnvironment(m_env);
        gui.start(m_prefix + QStringLiteral("/bin/rainledger"), {});
        QVERIFY(gui.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(userData).isDir(), 20000);
        QCOMPARE(gui.state(), QProcess::Running);
        gui.terminate();
        QVERIFY(gui.waitForFinished(10000));
    }

    // A copy in a writable folder of its own keeps its files beside it.
    void portableCopyKeepsFilesBesideIt()
    {
        const QString folder = m_tmp.filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(kBuild + QStringLiteral("/rainledger-cli"),
                            folder + QStringLiteral("/rainledger-cli")));
        QVERIFY(QFile::copy(kBuild + QStringLiteral("/软件说明书.pdf"),
                            folder + QStringLiteral("/软件说明书.pdf")));
        QFile::setPermissions(folder + QStringLiteral("/rainledger-cli"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto p = paths(folder + QStringLiteral("/rainledger-cli"), m_env);
        QCOMPARE(p.value(QStringLiteral("copy")), QStringLiteral("portable"));
        QCOMPARE(p.value(QStringLiteral("user formula file")),
                 folder + QStringLiteral("/自定义暴雨强度公式.txt"));
        QCOMPARE(p.value(QStringLiteral("manual")), folder + QStringLiteral("/软件说明书.pdf"));
        QCOMPARE(p.value(QStringLiteral("pictures")), folder + QStringLiteral("/res/"));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
