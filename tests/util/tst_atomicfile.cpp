// Whole-file writes and changes staged beside database rows: a symbolic link
// in the folder is replaced, never written through; a killed program's
// leftovers are settled at the next start.

#include "core/util/AtomicFile.h"
#include "core/util/IniFile.h"
#include "core/util/StagedFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void makeOld(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // Links to a file outside the folder and to nowhere, written by the
    // whole-file writer and by an INI write: the link is replaced, the
    // outside stays as it was (or absent).
    void linksAreReplacedNotFollowed_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<bool>("throughIni");
        QTest::newRow("link to a file, whole file") << false << false;
        QTest::newRow("link to a file, INI key") << false << true;
        QTest::newRow("dangling link, whole file") << true << false;
        QTest::newRow("dangling link, INI key") << true << true;
    }
    void linksAreReplacedNotFollowed()
    {
        QFETCH(bool, dangling);
        QFETCH(bool, throughIni);
        QTemporaryDir folder, outside;
        const QString target = outside.filePath("precious.ini");
        if (!dangling)
            writeBytes(target, "[view]\nmine=1\n");
        const QString link = folder.filePath("config/kdd1401.ini");
        QVERIFY(QDir().mkpath(folder.filePath("config")));
        QVERIFY(QFile::link(target, link));

        if (throughIni)
            QVERIFY(IniFile(link).writeString("view", "zdHKR.x", "5"));
        else
            QVERIFY(writeFileAtomically(link, "[view]\nzdHKR.x=5\n"));

        if (dangling)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(readBytes(target), QByteArray("[view]\nmine=1\n"));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(IniFile(link).readString("view", "zdHKR.x"), QStringLiteral("5"));
        QCOMPARE(entries(folder.filePath("config")), QStringList{"kdd1401.ini"});   // nothing left beside it
    }

    void permissionsOfTheReplacedFileStay()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("a.ini");
        writeBytes(path, "old");
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QVERIFY(QFile::setPermissions(path, permissions));
        QVERIFY(writeFileAtomically(path, "new"));
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(QFile::permissions(path), permissions);
    }

    // Temporary files a killed writer left are removed once they are old
    // enough not to belong to a write in progress; nothing else goes.
    void interruptedWritesAreCleared()
    {
        QTemporaryDir folder;
        const QString old = writeTemporaryBeside(folder.filePath("kdd1401.ini"), "half");
        const QString fresh = writeTemporaryBeside(folder.filePath("kdd1402.ini"), "running");
        QVERIFY(!old.isEmpty() && !fresh.isEmpty());
        makeOld(old);
        writeBytes(folder.filePath("kdd1401.ini"), "kept");
        writeBytes(folder.filePath(".hidden.ini"), "kept");
        makeOld(folder.filePath(".hidden.ini"));

        QCOMPARE(clearInterruptedWrites(folder.path()), 1);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(folder.filePath("kdd1401.ini")));
        QVERIFY(QFileInfo::exists(folder.filePath(".hidden.ini")));
    }

    // What a killed change left, settled by the database's answer: rows
    // committed move the staged files into place, rows not committed take
    // them back. Either way no leftover stays.
    void killedChangeIsSettled_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("rows were committed") << true;
        QTest::newRow("rows were not committed") << false;
    }
    void killedChangeIsSettled()
    {
        QFETCH(bool, committed);
        QTemporaryDir root;
        const QString config = root.filePath("config"), image = root.filePath("Image");
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(image));
        writeBytes(image + "/a.jpg", "old picture");
        QString token;
        {
            // A program that stops after its journal, as a kill would: the
            // staged files and the journal stay behind.
            auto *staged = new StagedFiles(config);
            QVERIFY(staged->stage(image + "/a.jpg", "new picture"));
            QVERIFY(staged->stage(config + "/kdd1405.ini", "[view]\n"));
            QVERIFY(staged->writeJournal());
            token = staged->token();
            // Not destroyed: a killed program runs no destructor. Its lock
            // is released as the kernel would release the dead process's.
            Q_UNUSED(staged);
        }
        QCOMPARE(readBytes(image + "/a.jpg"), QByteArray("old picture"));

        QStringList forgotten;
        const auto wasCommitted = [&](const QString &t) { return committed && t == token; };
        const auto forget = [&](const QString &t) { forgotten << t; };
        // The lock of the (still living) writer keeps the journal alone.
        QCOMPARE(StagedFiles::recover(config, {config, image}, wasCommitted, forget), 0);
        QVERIFY(QFile::remove(QDir(config).filePath(entries(config).filter(".lock").value(0))));

        QCOMPARE(StagedFiles::recover(config, {config, image}, wasCommitted, forget), 1);
        if (committed) {
            QCOMPARE(readBytes(image + "/a.jpg"), QByteArray("new picture"));
            QCOMPARE(readBytes(config + "/kdd1405.ini"), QByteArray("[view]\n"));
            QCOMPARE(forgotten, QStringList{token});
        } else {
            QCOMPARE(readBytes(image + "/a.jpg"), QByteArray("old picture"));
            QVERIFY(!QFileInfo::exists(config + "/kdd1405.ini"));
            QVERIFY(forgotten.isEmpty());
        }
        QCOMPARE(entries(image), QStringList{"a.jpg"});
        QCOMPARE(entries(config), committed ? QStringList{"kdd1405.ini"} : QStringList{});
    }

    // A journal pointing outside the program's folders moves nothing.
    void journalOutsideTheFoldersMovesNothing()
    {
        QTemporaryDir root, outside;
        const QString config = root.filePath("config");
        QVERIFY(QDir().mkpath(config));
        const QString staged = outside.filePath(".x.ini.abcdef.kddtmp");
        writeBytes(staged, "evil");
        writeBytes(config + "/.staged-t.kddjournal",
                   "token=t\n" + QDir(config).relativeFilePath(outside.filePath("x.ini")).toUtf8() + '\t'
                       + QDir(config).relativeFilePath(staged).toUtf8() + '\n');
        QCOMPARE(StagedFiles::recover(config, {config}, [](const QString &) { return true; }, [](const QString &) {}), 1);
        QVERIFY(!QFileInfo::exists(outside.filePath("x.ini")));
        QVERIFY(QFileInfo::exists(staged));
        QVERIFY(entries(config).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
