// kddprint-batch run for real on a scratch program folder: a batch list
// into a PDF file (pages and texts read back with poppler), copies, a
// spreadsheet of receivers, and the errors with their exit codes.
#include "PdfTools.h"
#include "TestSupport.h"
#include "core/batch/ReceiverList.h"
#include "core/storage/Database.h"
#include "core/storage/Settings.h"
#include "core/util/IniFile.h"
#include "core/storage/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using namespace kdd;

namespace {

// Outcome of one run of the batch program; code stays -1 when it did not exit normally.
struct Run
{
    int code = -1;
    QString out, err;
};

// Starts the batch executable with the given environment and waits up to two minutes; a crash
// yields code -1, and both streams are decoded as UTF-8 for the message checks.
Run run(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KDD_BATCH_EXE), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// SHA-256 of the whole file, or an empty array when it cannot be opened; it proves a run left the
// database unchanged.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// lstat describes a symbolic link itself rather than its target, which lets S_ISLNK be checked; 0
// when the call fails.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// The first five bytes, compared with the %PDF- header.
QByteArray head(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

// The page size pdfinfo reports, in millimetres rounded to whole ones.
QSize pageMm(const QString &pdf)
{
    const QString info = test::runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    if (!m.hasMatch())
        return {};
    // Converts at 72 points and 25.4 mm per inch: 651.97 pts gives 651.97 / 72 × 25.4 ≈ 230.0, so
    // 230. An empty size when pdfinfo's text has no match.
    return {int(std::lround(m.captured(1).toDouble() / 72 * 25.4)), int(std::lround(m.captured(2).toDouble() / 72 * 25.4))};
}

} // namespace

class TestBatchCli : public QObject
{
    Q_OBJECT

    test::TempProgramFolder m_tmp;
    // Output folder shared by the tests; several of them require it to hold no .part file once a
    // run ends.
    QTemporaryDir m_out;

    QStringList withFolder(QStringList args) const
    {
        // Every run is pointed at the shared scratch folder, so the batch program reads the data
        // initTestCase prepared.
        return args << QStringLiteral("--data-dir") << m_tmp.path(QString());
    }

private slots:
    void initTestCase()
    {
        // As after the program's first start.
        QVERIFY(SchemaUpgrade::run(m_tmp.folder().dataFile()).ok());
        // Only the three receivers added below remain, all in the group that groupIntoPdf and the
        // error rows use.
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
        // Existing rows leave the default sender group before one row is inserted, so exactly one
        // default sender exists for the pages to show.
        db.execCommand("update ckPersonalInfoTable set 分组='' where 分组='默认寄件人'");
        db.execCommand("insert into ckPersonalInfoTable (全称,联系人,电话,单位类型,分组,排序) "
                       "values ('砚舟文具','王小明','0571-8888','发件单位','默认寄件人',0)");
    }

    // The group prints as one PDF of three pages, each with its receiver
    // and the default sender; the database is only read (a file holds no
    // print log).
    void groupIntoPdf()
    {
        // Hash taken before the run and compared after it, so any write to the database file fails
        // the test.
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
        // No .part file may remain once the PDF is in place.
        QVERIFY(QDir(m_out.path()).entryList({"*.part"}).isEmpty());
    }

    void copiesAndSpreadsheet()
    {
        const QString copies = m_out.filePath("copies.pdf");
        // Two copies of template 1401 give two pages.
        Run r = run(withFolder({"--copies", "2", "--template", "1401", "--pdf", copies}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(test::pdfPageCount(copies), 2);

        const QString csv = m_out.filePath("orders.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("收货人,手机,收货地址\n张三,13800001111,北京路1号\n李四,13900002222,上海路2号\n");
        f.close();
        const QString sheet = m_out.filePath("sheet.pdf");
        // Each CSV row becomes one page; page 2 carries the second row's receiver.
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
        // Every row writes to never.pdf, which errors checks was not created.
        const QString pdf = m_out.filePath("never.pdf");
        // Exit codes in these rows: 2 for usage errors, 3 for an unreadable receiver file, 4 for
        // an unknown template, 5 for a missing printer, 6 for an empty group, 7 for an unknown
        // sender.
        QTest::newRow("empty group") << QStringList{"--group", "没有的组", "--pdf", pdf} << 6 << "没有收件人";
        QTest::newRow("unknown template") << QStringList{"--group", "网店", "--template", "9999", "--pdf", pdf} << 4
                                          << "没有这个快递单模板";
        // The expected message is empty and contains matches an empty string, so this row checks
        // only the code and the program-name prefix.
        QTest::newRow("unreadable file") << QStringList{"--receivers", m_out.filePath("missing.xlsx"), "--pdf", pdf}
                                         << 3 << "";
        QTest::newRow("no such printer") << QStringList{"--group", "网店", "--printer", "KDD_NO_SUCH_QUEUE"} << 5
                                         << "没有这台打印机";
        QTest::newRow("unknown sender") << QStringList{"--group", "网店", "--sender", "无此人", "--pdf", pdf} << 7
                                        << "没有这个寄件人";
        QTest::newRow("two sources") << QStringList{"--group", "网店", "--all", "--pdf", pdf} << 2 << "exactly one";
        QTest::newRow("copies out of range") << QStringList{"--copies", "301", "--pdf", pdf} << 2 << "1 to 300";
        QTest::newRow("unknown option") << QStringList{"--group", "网店", "--colour", "--pdf", pdf} << 2 << "colour";
        QTest::newRow("unknown box") << QStringList{"--group", "网店", "--set", "NOSUCHBOX=书", "--pdf", pdf} << 2
                                     << "NOSUCHBOX";
        // The delivered EMS form numbers its forms the postal way.
        QTest::newRow("wrong check digit")
            << QStringList{"--group", "网店", "--template", "1404", "--first-number", "RA473124828CN", "--pdf", pdf} << 2
            << "RA473124828CN";
        // --record is refused when combined with --reprint.
        QTest::newRow("record with reprint") << QStringList{"--reprint", "LQ630K-1", "--record"} << 2 << "--record";
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = run(withFolder(args));
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Every error line begins with the program's name.
        QVERIFY(r.err.startsWith(QStringLiteral("kddprint-batch: ")));
        QVERIFY(!QFile::exists(m_out.filePath("never.pdf")));
        QVERIFY(QDir(m_out.path()).entryList({"*.part"}).isEmpty());
    }

    // The PDF has the template's paper size, landscape for the sideways
    // EMS form, so a fee at the right edge of a 230 mm form is whole.
    void pdfAtThePaperSize_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QSize>("mm");
        QTest::newRow("顺丰速运, upright") << 1401 << QSize(230, 127);
        QTest::newRow("EMS, sideways") << 1404 << QSize(240, 132);
    }
    void pdfAtThePaperSize()
    {
        QFETCH(int, templateId);
        QFETCH(QSize, mm);
        const QString pdf = m_out.filePath(QStringLiteral("paper-%1.pdf").arg(templateId));
        const Run r = run(withFolder({"--copies", "1", "--template", QString::number(templateId), "--set",
                                      "edtMoney=128.50", "--pdf", pdf}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(pageMm(pdf), mm);
        const QString text = test::pdfPageText(pdf, 1);
        QVERIFY2(text.contains(QStringLiteral("128.50")), qPrintable(text));
    }

    // Without a paper size the seller is told the PDF uses the default paper.
    void pdfWithoutPaperSizeWarns()
    {
        const QString layout = m_tmp.path(QStringLiteral("config/kdd1402.ini"));
        QFile file(layout);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        file.close();
        // Keeps only the text before [paper], dropping that section and everything after it.
        QVERIFY(IniFile::writeText(layout, QString::fromUtf8(kept).section(QStringLiteral("[paper]"), 0, 0)));
        const QString pdf = m_out.filePath("no-paper.pdf");
        const Run r = run(withFolder({"--copies", "1", "--template", "1402", "--pdf", pdf}));
        // The layout is put back before any check, because a failing QVERIFY returns at once and
        // would leave template 1402 without its paper section for later tests.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
        file.close();
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("该模板还没有纸张尺寸")), qPrintable(r.err));
    }

    // A symbolic link is written through to its file, which keeps its
    // mode; a FIFO is written into, not replaced; a new file takes the
    // umask's mode.
    void pdfTargetsAreWrittenAsTheyAre()
    {
        const QString real = m_out.filePath("real.pdf");
        const QString link = m_out.filePath("link.pdf");
        QVERIFY(IniFile::writeText(real, "old"));
        // The target gets mode 0604, so the check below can tell whether the written file kept its
        // mode.
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0604) == 0);
        QVERIFY(QFile::link(real, link));
        Run r = run(withFolder({"--copies", "1", "--pdf", link}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The link must still be a link, and the PDF bytes must have gone into the file it points
        // to.
        QVERIFY(S_ISLNK(modeOf(link)));
        QCOMPARE(head(real), QByteArray("%PDF-"));
        QCOMPARE(modeOf(real) & 07777, mode_t(0604));

        const QString fifo = m_out.filePath("out.fifo");
        const QString captured = m_out.filePath("captured.pdf");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The reader opens the FIFO itself (opening it here would wait for
        // a writer).
        QProcess reader;
        // exec turns the shell into cat, which opens the FIFO in the child process, so the test
        // itself never blocks on it.
        reader.start(QStringLiteral("sh"), {"-c", "exec cat \"$0\" > \"$1\"", fifo, captured});
        QVERIFY(reader.waitForStarted());
        r = run(withFolder({"--copies", "1", "--pdf", fifo}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // cat ends only when the writer closes the FIFO, so its finishing shows the batch program
        // wrote into the FIFO and closed it.
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY(S_ISFIFO(modeOf(fifo)));
        QCOMPARE(head(captured), QByteArray("%PDF-"));

        // The child inherits the umask set here: with 077, a new file's 0666 becomes 0600. The old
        // mask is restored right after the run.
        const mode_t old = ::umask(077);
        const QString fresh = m_out.filePath("private.pdf");
        r = run(withFolder({"--copies", "1", "--pdf", fresh}));
        ::umask(old);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(modeOf(fresh) & 07777, mode_t(0600));
        QVERIFY(QDir(m_out.path()).entryList({"*.part"}).isEmpty());
    }

    // A folder or no name is refused before anything is drawn.
    void pdfTargetRefusedFirst_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder") << "<folder>" << "是一个文件夹";
        QTest::newRow("no name") << "" << "需要一个文件名";
    }
    void pdfTargetRefusedFirst()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        // The placeholder is replaced by the real output folder.
        if (target == "<folder>")
            target = m_out.path();
        // 300 pages would take seconds to draw: the refusal comes first.
        const Run r = run(withFolder({"--copies", "300", "--pdf", target}));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(QDir(m_out.path()).entryList({"*.part"}).isEmpty());
    }

    // Stopped at any moment, the job leaves no ".part" file behind.
    void stoppedJobLeavesNoPartFile()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath("stopped.pdf");
        // Delays range from an immediate stop to late in the job, so the signal lands at different
        // stages of the work.
        for (int delay : {0, 20, 60, 120, 200, 300, 450}) {
            QProcess p;
            p.start(QStringLiteral(KDD_BATCH_EXE), withFolder({"--copies", "300", "--pdf", pdf}));
            QVERIFY(p.waitForStarted());
            QTest::qWait(delay);
            // Terminated only while still running, since a fast job may already have ended.
            if (p.state() == QProcess::Running)
                p.terminate();   // SIGTERM
            p.waitForFinished(60000);
            QCOMPARE(p.state(), QProcess::NotRunning);
            const QStringList left = QDir(out.path()).entryList({"*.part"});
            QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("after %1 ms: %2").arg(delay).arg(left.join(' '))));
            if (QFile::exists(pdf)) {
                QCOMPARE(test::pdfPageCount(pdf), 300);   // only a complete job is put in place
                QFile::remove(pdf);
            }
        }
    }

    // The locked printer gone: the message names it.
    void missingLockedPrinterIsNamed()
    {
        // A separate scratch folder, so the shared one keeps its printer setting.
        test::TempProgramFolder tmp;
        {
            Database db(tmp.folder(), "setup");
            Settings(db).setConfigByname(SettingName::DefaultPrinter, QStringLiteral("旧的针式打印机"));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CUPS_SERVER is pointed at a socket path that does not exist, so the locked printer
        // cannot be found.
        env.insert(QStringLiteral("CUPS_SERVER"), tmp.path(QStringLiteral("no-cups.sock")));
        const Run r = run({"--copies", "1", "--data-dir", tmp.path(QString())}, env);
        QCOMPARE(r.code, 5);
        QVERIFY2(r.err.contains(QStringLiteral("锁定的票据打印机“旧的针式打印机”没有安装")), qPrintable(r.err));
    }

    // --first-number and --record into a PDF: the pages take consecutive
    // numbers from it (printed where the template has a number item), the
    // written file counts as accepted, so the next number moves past them
    // and each page is a saved waybill with its number, order and buyer.
    void numberedAndRecordedIntoPdf()
    {
        Database db(m_tmp.folder(), "check");
        // Adds a number item to template 1404, so the form number is drawn on each page.
        db.execCommand("insert into ckControl (CheckTypeID, CtlName, CtlCName, CtlX, CtlY, CtlFontName, CtlFontSize, "
                       "CtlFontColor, BreakFontSize, Bold, Italic, UnderLine, FitParam, BreakNum, ShowOrd) "
                       "values (1404, 'ZDPJBH', '单号', 300, 40, '宋体', 10, '', 0, 0, 0, 0, '', '', 0)");
        const QString csv = m_out.filePath("shop.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("收货人,手机,收货地址,订单编号,买家会员名\n张三,13800001111,北京路1号,T1001,buyer_a\n"
                "李四,13900002222,上海路2号,T1002,buyer_b\n");
        f.close();
        // Row count taken first, so the test can show that exactly two waybills were added.
        const int before = db.scalar("select count(*) from dataKDDTable").toInt();
        const QString pdf = m_out.filePath("numbered.pdf");
        const Run r = run(withFolder({"--receivers", csv, "--template", "1404", "--first-number", "RA473124829CN",
                                      "--record", "--pdf", pdf}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The numbers run consecutively with their check digit: serials 47312482 and 47312483 give
        // …829CN and …832CN, and the second is printed on page 2.
        QVERIFY2(r.err.contains(QStringLiteral("本批单号：RA473124829CN – RA473124832CN")), qPrintable(r.err));
        QVERIFY2(test::pdfPageText(pdf, 2).contains(QStringLiteral("RA473124832CN")), qPrintable(test::pdfPageText(pdf, 2)));
        QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), before + 2);
        // Newest first: the first row holds the second receiver and the next row holds the first.
        RowSet rows = db.openQuery("select 快递单号, 订单号, 会员名, 收件联系人 from dataKDDTable order by 流水号 desc limit 2");
        QCOMPARE(rows.text("快递单号"), QStringLiteral("RA473124832CN"));
        QCOMPARE(rows.text("订单号"), QStringLiteral("T1002"));
        QCOMPARE(rows.text("会员名"), QStringLiteral("buyer_b"));
        QCOMPARE(rows.text("收件联系人"), QStringLiteral("李四"));
        rows.next();
        QCOMPARE(rows.text("快递单号"), QStringLiteral("RA473124829CN"));
        QCOMPARE(rows.text("订单号"), QStringLiteral("T1001"));
        // The stored next number has moved past both used serials, to …846CN.
        QCOMPARE(db.scalar("select NextNumber from FormNumbers where CheckTypeID=1404").toString(),
                 QStringLiteral("RA473124846CN"));
    }

    void help()
    {
        // An option without its value is a usage error too.
        const Run missing = run({"--group"});
        // A missing value gives the usage exit code 2 and names the option.
        QCOMPARE(missing.code, 2);
        QVERIFY2(missing.err.contains("group"), qPrintable(missing.err));
        const Run r = run({"--help"});
        QCOMPARE(r.code, 0);
        // Help exits 0, and its text must contain each listed option and phrase.
        for (const char *option : {"--group", "--all", "--receivers", "--template", "--sender", "--no-money",
                                   "--copies", "--printer", "--pdf", "--data-dir", "--reprint", "--from", "--to",
                                   "--first-number", "--record", "9 the scheduler refused"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }
};

// Only a core application is needed, since every test drives the separate executable.
QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batch_cli.moc"
