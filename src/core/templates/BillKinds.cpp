/*
 * Maps a template's TypeName to its bill kind through a fixed table of twelve kinds, each with a
 * file code and a first template number. It builds a template's INI file names from the kind's
 * code and the template id.
 */
#include "BillKinds.h"

#include "core/util/ProgramFolder.h"

#include <array>

namespace kdd {

namespace {

const std::array<BillKind, 12> &billKinds()
{
    // Built once on first use; findBillKind returns pointers into it, which stay valid for the
    // rest of the program.
    static const std::array<BillKind, 12> kinds = {{
        {QStringLiteral("电汇单"), QStringLiteral("dhd"), 1},
        {QStringLiteral("支票"), QStringLiteral("zp"), 100},
        {QStringLiteral("进账单"), QStringLiteral("jzd"), 200},
        {QStringLiteral("汇票申请书"), QStringLiteral("hp"), 300},
        {QStringLiteral("承兑汇票"), QStringLiteral("cdhp"), 500},
        {QStringLiteral("缴款单"), QStringLiteral("jkd"), 600},
        {QStringLiteral("境外汇款申请书"), QStringLiteral("jwh"), 700},
        {QStringLiteral("贷记凭证"), QStringLiteral("djpz"), 800},
        {QStringLiteral("货运发票"), QStringLiteral("hyfp"), 900},
        {QStringLiteral("快递单"), QStringLiteral("kdd"), 1400},
        {QStringLiteral("海关载货单"), QStringLiteral("hgzhd"), 2000},
        {QStringLiteral("海关缴款单"), QStringLiteral("hgjkd"), 3000},
    }};
    return kinds;
}

QString textBefore(const QString &text, QChar mark)
{
    const qsizetype at = text.indexOf(mark);
    // at > 0 rejects both a missing mark and a mark at the very start, and each gives an empty
    // result.
    return at > 0 ? text.left(at) : QString();
}

} // namespace

const BillKind *findBillKind(const QString &name)
{
    for (const BillKind &kind : billKinds())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

QString billKindOf(const QString &typeName)
{
    const QString fullWidth = textBefore(typeName, QChar(0xFF08));   // （
    // For "快递单(A)" no full-width bracket is found, so the ASCII "(" gives "快递单".
    return fullWidth.isEmpty() ? textBefore(typeName, QLatin1Char('(')) : fullWidth;
}

QString templateIniName(const QString &typeName, int checkTypeId)
{
    const BillKind *kind = findBillKind(billKindOf(typeName));
    if (!kind)
        return {};
    return kind->code + QString::number(checkTypeId) + QStringLiteral(".ini");
}

QString layoutIniPath(const ProgramFolder &folder, int checkTypeId)
{
    return folder.configFile(QStringLiteral("kdd") + QString::number(checkTypeId) + QStringLiteral(".ini"));
}

} // namespace kdd
