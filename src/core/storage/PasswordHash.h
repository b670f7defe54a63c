#pragma once

#include <QString>

namespace kdd {

// Login passwords are kept as salted PBKDF2-SHA256 hashes in UserTable.密码,
// as "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". An empty
// value means the password is empty, as a new installation is delivered.
// Any other value is a clear-text password from an older installation.
namespace PasswordHash {

QString make(const QString &password);
bool isHash(const QString &stored);
// True when password matches what is stored: a hash, the empty value, or a
// legacy clear text (compared exactly).
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
} // namespace kdd
