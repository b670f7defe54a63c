/*
 * Reads the C library's LC_CTYPE codeset through nl_langinfo on Unix and, when it is not UTF-8,
 * tries a few UTF-8 locales in turn, stopping at the first that takes effect.
 */
#include "core/util/CharacterLocale.h"

#include <QByteArray>

#include <clocale>
#if defined(Q_OS_UNIX)
#include <langinfo.h>
#endif

namespace kdd {

namespace {

bool characterTypeIsUtf8()
{
#if defined(Q_OS_UNIX)
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
#else
    // Outside Unix the character type counts as UTF-8, so nothing is changed there.
    return true;   // Windows converts titles itself, from UTF-16
#endif
}

} // namespace

bool ensureUtf8CharacterType()
{
    if (characterTypeIsUtf8())
        return true;
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && characterTypeIsUtf8())
            return true;
    qWarning("no UTF-8 character type is installed: window titles may show garbled Chinese");
    return false;
}

} // namespace kdd
