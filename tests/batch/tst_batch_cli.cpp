// kddprint-batch run for real on a scratch program folder: a batch list
// into a PDF file (pages and texts read back with poppler), copies, a
// spreadsheet of receivers, and the errors with their exit codes.
#include "PdfTools.h"
#include "TestSupport.h"
#include "core/batch/ReceiverList.h"
#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

namespace {

struct Run
{
    int code = -1;
    QString out, err;
};

Run run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KDD_BATCH_EXE), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestBatchCli : public QObject
{
    Q_OBJECT

    test::TempProgramFolder m_tmp;
    QTemporaryDir m_out;

    QStringList withFolder(QStringList args) const
    {
        return args << QStringLiteral("--data-dir") << m_tmp.path(QString());
    }

private slots:
    void initTestCase()
    {
        // As after the program's first start.
        QVERIFY(SchemaUpgrade::run(m_tmp.folder().dataFile()).ok());
        Database db(m_tmp.folder(), "setup");
        db.execCommand("delete from ReceiverList");
        QList<Receiver> list;
        for (const char *name : {"东方书店", "西湖书社", "南山文具"}) {
            Receiver r;
            r.name = QString::fromUtf8(name);
            r.contact = QStringLiteral("联系人");
            r.address = QStringLiteral("人民路8号");
            r.group = QStringLiteral("网店");
            list << r;
        }
        ReceiverList(db).add(list);
        db.execCommand("update ckPersonalInfoTable set 分组='' where 分组='默认寄件人'");
        db.execCommand("insert into ckPersonalInfoTable (全称,联系人,电话,单位类型,分组,排序) "
                       "values ('砚舟文具','王小明','0571-8888','发件单位','默认寄件人',0)");
    }

    // The group prints as one PDF of three pages, each with its receiver
    // and the default sender; the database is only read (a file holds no
    // print log).
    void groupIntoPdf()
    {
        const QByteArray before = fileHash(m_tmp.folder().dataFile());
        const QString pdf = m_out.filePath("group.pdf");
        const Run r = run(withFolder({"--group", "网店", "--pdf", pdf}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("已打印 3 张")), qPrintable(r.out));
        QCOMPARE(test::pdfPageCount(pdf), 3);
        const char *names[] = {"东方书店", "西湖书社", "南山文具"};
        for (int page = 1; page <= 3; ++page) {
            const QString text = test::pdfPageText(pdf, page);
            QVERIFY2(text.contains(QString::fromUtf8(names[page - 1])), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("砚舟文具")), qPrintable(text));
        }
        QCOMPARE(fileHash(m_tmp.folder().dataFile()), before);
        QVERIFY(QDir(m_out.path()).entryList({"*.part"}).isEmpty());
    }

    void copiesAndSpreadsheet()
    {
        const QString copies = m_out.filePath("copies.pdf");
        Run r = run(withFolder({"--copies", "2", "--template", "1401", "--pdf", copies}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(test::pdfPageCount(copies), 2);

        const QString csv = m_out.filePath("orders.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("收货人,手机,收货地址\n张三,13800001111,北京路1号\n李四,13900002222,上海路2号\n");
        f.close();
        const QString sheet = m_out.filePath("sheet.pdf");
        r = run(withFolder({"--receivers", csv, "--no-money", "--pdf", sheet}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(test::pdfPageCount(sheet), 2);
        QVERIFY(test::pdfPageText(sheet, 2).contains(QStringLiteral("李四")));
    }

    // Clear error lines and exit codes; no output file is left behind.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString pdf = m_out.filePath("never.pdf");
        QTest::newRow("empty group") << QStringList{"--group", "没有的组", "--pdf", pdf} << 6 << "没有收件人";
        QTest::newRow("unknown template") << QStringList{"--group", "网店", "--template", "9999", "--pdf", pdf} << 4
                                          << "没有这个快递单模板";
        QTest::newRow("unreadable file") << QStringList{"--receivers", m_out.filePath("missing.xlsx"), "--pdf", pdf}
                                         << 3 << "";
        QTest::newRow("no such printer") << QStringList{"--group", "网店", "--printer", "KDD_NO_SUCH_QUEUE"} << 5
                                         << "没有这台打印机";
        QTest::newRow("unknown sender") << QStringList{"--group", "网店", "--sender", "无此人", "--pdf", pdf} << 7
                                        << "没有这个寄件人";
        QTest::newRow("two sources") << QStringList{"--group", "网店", "--all", "--pdf", pdf} << 2 << "exactly one";
        QTest::newRow("copies out of range") << QStringList{"--copies", "301", "--pdf", pdf} << 2 << "1 to 300";
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = run(withFolder(args));
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.startsWith(QStringLiteral("kddprint-batch: ")));
        QVERIFY(!QFile::exists(m_out.filePath("never.pdf")));
        QVERIFY(QDir(m_out.path()).entryList({"*.part"}).isEmpty());
    }

    void help()
    {
        const Run r = run({"--help"});
        QCOMPARE(r.code, 0);
        for (const char *option : {"--group", "--all", "--receivers", "--template", "--sender", "--no-money",
                                   "--copies", "--printer", "--pdf", "--data-dir"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batch_cli.moc"
