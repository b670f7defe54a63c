/*
 * Makes and checks stored login password strings. make draws a fresh salt, derives a PBKDF2-SHA256
 * key through derive, and joins prefix, iteration count, salt and key with '$'. verify reads those
 * fields back from the stored text, so a hash keeps verifying under its own iteration count.
 * Values that isHash rejects are compared exactly instead.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace kdd::PasswordHash {

namespace {
const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 120000;
constexpr int kKeyLength = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyLength);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // OR-ing every byte difference walks the whole key no matter where the first mismatch lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString make(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16-byte salt is filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray key = derive(password, salt, kIterations);
    return kPrefix + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool isHash(const QString &stored)
{
    // Base64 never contains '$', so a hash built by make has exactly three of them.
    return stored.startsWith(kPrefix + QLatin1Char('$')) && stored.count(QLatin1Char('$')) == 3;
}

bool verify(const QString &password, const QString &stored)
{
    // An empty stored value matches only an empty password.
    if (!isHash(stored))
        return password == stored;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A non-numeric or non-positive count fails at once rather than being used for derivation.
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(3).toLatin1());
    return sameBytes(derive(password, salt, iterations), key);
}

} // namespace kdd::PasswordHash
