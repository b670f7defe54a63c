#include "util/IniFile.h"
#include "util/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace kdd;

namespace {
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readsWithoutRegardToCaseAndSkipsGarbage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kdd1401.ini");
        writeBytes(path, "; layout\r\n"
                         "[View]\r\n"
                         "zdHKR.x = 120\r\n"
                         "this line is garbage\r\n"
                         "=no key\r\n"
                         "zdHKR.Y=40\r\n"
                         "quoted=\"a b\"\r\n"
                         "[config]\r\n"
                         "WantPrintRQ=1\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("view", "ZDHKR.X"), QStringLiteral("120"));
        QCOMPARE(ini.readString("VIEW", "zdhkr.y"), QStringLiteral("40"));
        QCOMPARE(ini.readString("view", "quoted"), QStringLiteral("a b"));
        QCOMPARE(ini.readString("Config", "wantprintrq"), QStringLiteral("1"));
        QCOMPARE(ini.readString("view", "zdHKR.w", "1"), QStringLiteral("1"));
        QCOMPARE(ini.readString("nosuch", "x", "d"), QStringLiteral("d"));
        QCOMPARE(ini.keys("view"), (QStringList{"zdHKR.x", "zdHKR.Y", "quoted"}));
        QCOMPARE(ini.sections(), (QStringList{"View", "config"}));
    }

    void writeKeepsOtherLinesAndIsReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeBytes(path, "; keep me\n[view]\nzdHKR.x=1\n\n[config]\nckPrintSign=0\n");
        IniFile ini(path);
        QVERIFY(ini.writeString("VIEW", "ZDHKR.X", "99"));         // existing key, other case
        QVERIFY(ini.writeString("view", "zdSKR.x", "5"));           // new key in a section
        QVERIFY(ini.writeString("新节", "名称", QStringLiteral("值'--;\"")));   // new section
        const QString text = QString::fromUtf8(readBytes(path));
        QVERIFY(text.startsWith("; keep me\n[view]\nZDHKR.X=99\nzdSKR.x=5\n\n[config]\nckPrintSign=0\n"));
        IniFile again(path);
        QCOMPARE(again.readString("view", "zdhkr.x"), QStringLiteral("99"));
        QCOMPARE(again.readString("新节", "名称"), QStringLiteral("值'--;\""));
        QVERIFY(!again.wasGbk());
    }

    void gbkFileIsReadAndRewrittenAsUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.ini");
        writeBytes(path, toGbk(QStringLiteral("[config]\r\ncbJEDXFormat=打印大写金额\r\n")));
        IniFile ini(path);
        QVERIFY(ini.wasGbk());
        QCOMPARE(ini.readString("config", "cbJEDXFormat"), QStringLiteral("打印大写金额"));
        QVERIFY(ini.writeString("config", "ckPrintSign", "1"));
        QCOMPARE(QString::fromUtf8(readBytes(path)),
                 QStringLiteral("[config]\r\ncbJEDXFormat=打印大写金额\r\nckPrintSign=1\r\n"));
    }

    void missingFileReadsEmptyAndWriteCreatesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config/sub/new.ini");
        IniFile ini(path);
        QCOMPARE(ini.readString("Config", "url", "NULLURL"), QStringLiteral("NULLURL"));
        QVERIFY(ini.writeString("Config", "url", "http://x"));
        QCOMPARE(IniFile(path).readString("config", "URL"), QStringLiteral("http://x"));
    }

    void removeKeyAndSection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.ini");
        writeBytes(path, "[a]\nx=1\ny=2\n[b]\nz=3\n");
        IniFile ini(path);
        QVERIFY(ini.removeKey("A", "X"));
        QVERIFY(ini.eraseSection("b"));
        QCOMPARE(QString::fromUtf8(readBytes(path)), QStringLiteral("[a]\ny=2\n"));
    }

    // A write that fails half-way (here: the file size limit) leaves the
    // old file whole, and the object keeps the old values.
    void failedWriteLeavesOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.ini");
        const QByteArray original = "[view]\nzdHKR.x=1\n";
        writeBytes(path, original);
        IniFile ini(path);

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tight = old;
        tight.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        const bool written = ini.writeString("view", "zdHKR.y", QString(500, QLatin1Char('9')));
        setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!written);
        QCOMPARE(readBytes(path), original);
        QCOMPARE(ini.readString("view", "zdHKR.y", "none"), QStringLiteral("none"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.ini"});
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
