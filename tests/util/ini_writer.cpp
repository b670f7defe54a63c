// Writes keys into one INI file, one write at a time, as a second copy of
// the program would while the first writes the same file. Arguments: the
// file, a key prefix and how many keys.
#include "core/util/IniFile.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    kdd::IniFile ini(path);
    for (int i = 0; i < count; ++i)
        if (!ini.writeString(QStringLiteral("view"), prefix + QString::number(i), QString::number(i)))
            return 1;
    return 0;
}
