// The delivered forms' data files in data/ are what the form tool writes
// from its layouts: a change to the layouts, forms.ini or the print font
// that was not written out (cmake --build build --target kdd_layouts) shows
// here.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the form tool once into a temporary folder, then compares each file it wrote, line by line,
// with the committed copy under data/.
class TestLayoutDrift : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    // Paths of the tool's output relative to m_out, sorted; initTestCase fills it and the data
    // function makes one row per path, so it must already equal the expected list before any
    // comparison runs.
    QStringList m_written;

private slots:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        QProcess tool;
        // KDD_FORMGEN is a macro defined at build time, since it sits inside QStringLiteral; the
        // tool gets the argument layouts and the output folder.
        tool.start(QStringLiteral(KDD_FORMGEN), {QStringLiteral("layouts"), m_out.path()});
        // Waits at most 120000 ms; a tool still running after two minutes fails the setup.
        QVERIFY(tool.waitForFinished(120000));
        // A crash or a non-zero exit fails with the tool's stderr as the message.
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 tool.readAllStandardError().constData());
        QDirIterator it(m_out.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            m_written << QDir(m_out.path()).relativeFilePath(it.next());
        // Sorted so the comparison does not depend on the order in which the iterator reports
        // files.
        m_written.sort();
        const QStringList expected = {"config/kdd1401.ini", "config/kdd1402.ini", "config/kdd1403.ini",
                                      "config/kdd1404.ini", "sql/10_templates.sql", "sql/11_namedict.sql"};
        // An extra or a missing file fails here, before any content is compared.
        QCOMPARE(m_written, expected);
    }

    void committedFileIsTheToolsOutput_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &f : std::as_const(m_written))
            QTest::newRow(qPrintable(f)) << f;
    }

    void committedFileIsTheToolsOutput()
    {
        QFETCH(QString, file);
        QFile committed(QStringLiteral(KDD_SOURCE_DIR "/data/") + file);
        QFile written(m_out.filePath(file));
        QVERIFY2(committed.open(QIODevice::ReadOnly), qPrintable(committed.fileName()));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Splitting on '\n' lets a mismatch name its line; a '\r' left at a line's end still takes
        // part in the comparison, and only the printed text is trimmed.
        const QList<QByteArray> a = committed.readAll().split('\n');
        const QList<QByteArray> b = written.readAll().split('\n');
        // Runs to the longer list; value() past the end gives an empty array. For example, with 3
        // committed lines and 4 written, i=3 compares empty with the tool's fourth line.
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
            if (a.value(i) != b.value(i))
                QFAIL(qPrintable(QStringLiteral("data/%1 line %2 differs from the form tool's output: rebuild the "
                                                "target kdd_layouts and commit the files.\n  committed: %3\n  "
                                                "tool:      %4")
                                     .arg(file)
                                     .arg(i + 1)
                                     .arg(QString::fromUtf8(a.value(i).trimmed()), QString::fromUtf8(b.value(i).trimmed()))));
        }
    }
};

QTEST_GUILESS_MAIN(TestLayoutDrift)
#include "tst_layout_drift.moc"
