#pragma once

// Shared by the package tests: small JPEG pictures, packages written row by
// row (also with the faults a package from elsewhere may have), and a
// snapshot of everything a failed import must leave alone.

#include "TestSupport.h"
#include "core/storage/Database.h"
#include "core/templates/TemplatePackage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace kdd::test {

inline QByteArray jpegPicture(const QColor &colour, const QSize &size = QSize(64, 32))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A package file written statement by statement, so a test can put in it
// what our own export never would.
class PackageMaker
{
public:
    explicit PackageMaker(const QString &path)
        : m_path(path)
    {
        TemplatePackage(path, TemplatePackage::Access::Write).open();   // the two empty tables
        m_db = std::make_unique<Database>(path, QStringLiteral("PackageMaker"), Database::Mode::CreateIfMissing);
    }

    // One template with one print item (ZDHKR at 100/200, 宋体 11); the
    // columns without a value stay null.
    PackageMaker &add(const QVariant &id, const QString &typeName, const QString &imgFile = QStringLiteral("kdd_new.jpg"),
                      const QVariant &imgBytes = jpegPicture(Qt::red),
                      const QVariant &iniText = QStringLiteral("[view]\r\nzdHKR.x=10\r\nzdHKR.v=1\r\n"))
    {
        m_db->execCommand(QStringLiteral(
            "insert into _ckTypeTable (checktypeid,typename,TypeDescribe,xmove,ymove,theight,twidth,hvPrint,"
            "ImgFile,visiable,CheckBoxs,ShowOrd,IsDefault,Img_Bytes,Ini_Text)"
            " values (?,?,?,12,-3,400,700,1,?,'启用','寄付,到付',9,'1',?,?)"),
            {id, typeName, typeName, imgFile, imgBytes, iniText});
        item(id, QStringLiteral("ZDHKR"), 100, 200);
        return *this;
    }

    PackageMaker &item(const QVariant &id, const QString &name, const QVariant &x, const QVariant &y)
    {
        m_db->execCommand(QStringLiteral("insert into _ckControl (CheckTypeID,CtlName,CtlCName,CtlX,CtlY,CtlFontName,CtlFontSize)"
                                         " values (?,?,'寄方单位',?,?,'宋体',11)"),
                          {id, name, x, y});
        return *this;
    }

    Database &db() { return *m_db; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<Database> m_db;
};

// Every file under the program folder but the database, with a digest of
// its content.
inline QMap<QString, QByteArray> folderFiles(const TempProgramFolder &tmp)
{
    QMap<QString, QByteArray> out;
    const QString root = tmp.path(QString());
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(root).relativeFilePath(file);
        if (rel.startsWith(QLatin1String("Data/")))
            continue;
        out.insert(rel, QCryptographicHash::hash(fileBytes(file), QCryptographicHash::Sha1));
    }
    return out;
}

// The templates and print items of the database, row by row.
inline QStringList templateRows(Database &db)
{
    QStringList out;
    for (const char *sql : {"select * from CKTypeTable order by CheckTypeID",
                            "select * from ckControl order by CheckTypeID, CtlName"}) {
        RowSet rows = db.openQuery(QString::fromLatin1(sql));
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rows.columns().size(); ++c)
                fields << rows.at(r, c).toString();
            out << fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace kdd::test
