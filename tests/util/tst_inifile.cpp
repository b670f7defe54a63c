#include "core/util/IniFile.h"
#include "core/util/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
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

    void gbkFileStaysGbk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.ini");
        writeBytes(path, toGbk(QStringLiteral("[config]\r\ncbJEDXFormat=打印大写金额\r\n")));
        IniFile ini(path);
        QVERIFY(ini.wasGbk());
        QCOMPARE(ini.readString("config", "cbJEDXFormat"), QStringLiteral("打印大写金额"));
        QVERIFY(ini.writeString("config", "ckPrintSign", "1"));
        QCOMPARE(readBytes(path), toGbk(QStringLiteral("[config]\r\ncbJEDXFormat=打印大写金额\r\nckPrintSign=1\r\n")));
    }

    // A file's encoding never flips: each text, in a UTF-8 file and in a
    // GBK one, reads back the same after an unrelated key was written, and
    // the file keeps its encoding. A text GBK cannot hold, written into a
    // GBK file, turns it into UTF-8 that is never read as GBK.
    void encodingNeverFlips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("emoji") << QStringLiteral("顺丰🚚");
        QTest::newRow("emoji alone") << QStringLiteral("🚚");
        QTest::newRow("rare CJK (extension B)") << QStringLiteral("𠀀𪚥");
        QTest::newRow("arrow") << QStringLiteral("北京→上海");
        QTest::newRow("millimetre") << QStringLiteral("宽230㎜");
        QTest::newRow("degree Celsius") << QStringLiteral("冷藏2℃");
        QTest::newRow("numero") << QStringLiteral("№5");
        QTest::newRow("GBK symbols alone") << QStringLiteral("→㎜℃№");
        QTest::newRow("short Chinese") << QStringLiteral("小");
        QTest::newRow("Cyrillic") << QStringLiteral("Сергей");
        QTest::newRow("Latin accents") << QStringLiteral("Café Zürich");
    }
    void encodingNeverFlips()
    {
        QFETCH(QString, text);
        for (const bool gbk : {false, true}) {
            const QString content = QStringLiteral("[view]\nname=") + text + QStringLiteral("\n");
            const bool gbkHolds = fromGbk(toGbk(content)) == content;
            QTemporaryDir dir;
            const QString path = dir.filePath("kdd1401.ini");
            if (gbk && gbkHolds) {
                writeBytes(path, toGbk(content));
            } else {
                // Written by the program: a new file, and a GBK file the
                // text is written into.
                if (gbk)
                    writeBytes(path, toGbk(QStringLiteral("[view]\nname=旧\n")));
                QVERIFY(IniFile(path).writeString("view", "name", text));
            }
            const IniFile before(path);
            QCOMPARE(before.readString("view", "name"), text);
            IniFile ini(path);
            QVERIFY(ini.writeString("view", "zdHKR.x", "12"));
            const IniFile after(path);
            QCOMPARE(after.readString("view", "name"), text);
            QCOMPARE(after.readString("view", "zdHKR.x"), QStringLiteral("12"));
            QCOMPARE(after.encoding(), before.encoding());
            if (gbk && gbkHolds)
                QVERIFY(after.wasGbk());
        }
    }

    // Many keys in one write: an existing key (the first of a repeated
    // one) is replaced in place, new keys follow the section's last line,
    // a key given twice is written once with its last value.
    void manyValuesInOneWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeBytes(path, "[view]\na.x=1\nA.X=2\n\n[config]\nk=v\n");
        IniFile ini(path);
        QVERIFY(ini.writeValues("view", {{"a.x", "5"}, {"b.x", "6"}, {"b.x", "7"}, {"c.x", "8"}}));
        QCOMPARE(readBytes(path), QByteArray("[view]\na.x=5\nA.X=2\nb.x=7\nc.x=8\n\n[config]\nk=v\n"));
        QVERIFY(ini.writeValues("新", {{"x", "1"}}));
        QCOMPARE(IniFile(path).values("新"), (QList<QPair<QString, QString>>{{"x", "1"}}));
    }

    // Lock files of writers that were killed go at start; a lock a running
    // writer holds stays.
    void staleLocksAreCleared()
    {
        QTemporaryDir dir;
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        writeBytes(dir.filePath("kdd1401.ini.lock"),
                   QByteArray::number(deadPid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n"
                       + QSysInfo::machineHostName().toUtf8() + "\n");
        QLockFile held(dir.filePath("kdd1402.ini.lock"));
        QVERIFY(held.tryLock(0));
        QCOMPARE(IniFile::clearStaleLocks(dir.path()), 1);
        QVERIFY(!QFile::exists(dir.filePath("kdd1401.ini.lock")));
        QVERIFY(QFile::exists(dir.filePath("kdd1402.ini.lock")));
    }

    // Files older installations wrote in GBK are read as GBK, also when
    // their bytes happen to be valid UTF-8 ("小" is D0 A1, the Cyrillic
    // "С" in UTF-8); the program's own UTF-8 files stay UTF-8.
    void encodingIsRecognised_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("gbk");
        const auto gbk = [](const char *v) { return toGbk("[config]\nk=" + QString::fromUtf8(v) + "\n"); };
        const auto utf8 = [](const char *v) { return ("[config]\nk=" + QString::fromUtf8(v) + "\n").toUtf8(); };
        QTest::newRow("GBK, not UTF-8") << gbk("打印大写金额") << "打印大写金额" << true;
        QTest::newRow("GBK that is valid UTF-8") << gbk("小") << "小" << true;
        QTest::newRow("GBK that is valid UTF-8, twice") << gbk("小小") << "小小" << true;
        QTest::newRow("UTF-8 Chinese") << utf8("小") << "小" << false;
        QTest::newRow("UTF-8 punctuation") << utf8("“东”、《西》…×2·①") << "“东”、《西》…×2·①" << false;
        QTest::newRow("ASCII") << utf8("http://x/?a=1") << "http://x/?a=1" << false;
        QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBF") + utf8("Сергей") << "Сергей" << false;
        QTest::newRow("UTF-8 that GBK cannot read better") << utf8("€5") << "€5" << false;
        // Files earlier versions wrote: GBK reads them as Chinese too
        // (椤轰赴馃殮), but a sequence longer than two bytes is real UTF-8.
        QTest::newRow("UTF-8 with an emoji") << utf8("顺丰🚚") << "顺丰🚚" << false;
        QTest::newRow("UTF-8 with symbols") << utf8("北京→上海 2℃ №5 230㎜") << "北京→上海 2℃ №5 230㎜" << false;
    }
    void encodingIsRecognised()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        QFETCH(bool, gbk);
        QTemporaryDir dir;
        const QString path = dir.filePath("e.ini");
        writeBytes(path, bytes);
        IniFile ini(path);
        QCOMPARE(ini.readString("config", "k"), value);
        QCOMPARE(ini.wasGbk(), gbk);
    }

    // Two programs writing the same file at once: every key of both stays.
    void concurrentWritersKeepEveryKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config/kdd1401.ini");
        QVERIFY(IniFile(path).writeString("config", "WantPrintRQ", "1"));
        constexpr int kKeys = 150;
        QProcess first, second;
        first.start(KDD_INI_WRITER, {path, "first", QString::number(kKeys)});
        second.start(KDD_INI_WRITER, {path, "second", QString::number(kKeys)});
        QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        const IniFile ini(path);
        QCOMPARE(ini.keys("view").size(), 2 * kKeys);
        QCOMPARE(ini.readString("view", "second149"), QStringLiteral("149"));
        QCOMPARE(ini.readString("config", "WantPrintRQ"), QStringLiteral("1"));
        QCOMPARE(QDir(dir.filePath("config")).entryList(QDir::Files), QStringList{"kdd1401.ini"});
    }

    // An object read long ago keeps what others wrote since.
    void writeKeepsKeysWrittenSinceReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.ini");
        IniFile early(path);
        QVERIFY(IniFile(path).writeString("Config", "url", "http://a"));
        QVERIFY(early.writeString("Config", "host", "http://b"));
        QCOMPARE(IniFile(path).readString("Config", "url"), QStringLiteral("http://a"));
        QCOMPARE(early.readString("Config", "url"), QStringLiteral("http://a"));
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
