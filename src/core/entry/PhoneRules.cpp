/*
 * Two stateless rules on the telephone and mobile texts: one fills a blank telephone from the
 * mobile when no mobile box shows, the other joins the mobile on with a backslash or takes it off.
 */
#include "PhoneRules.h"

#include "core/util/TextUtils.h"

namespace kdd::PhoneRules {

QString withMobileRule(const QString &telephone, const QString &mobile, bool mobileBoxVisible)
{
    if (trimBlanks(telephone).isEmpty() && !mobileBoxVisible)
        return mobile;
    return telephone;
}

QString mergeMobile(const QString &telephone, const QString &mobile, bool merge)
{
    // An empty mobile leaves the telephone unchanged, whether merging or not.
    if (mobile.isEmpty())
        return telephone;
    const QString joined = QStringLiteral("\\") + mobile;
    // Example: telephone "0571-1", mobile "138" gives "0571-1\138" when ticked, and back to
    // "0571-1" when unticked.
    if (merge) {
        if (telephone.isEmpty())
            return mobile;
        if (telephone.contains(mobile))
            return telephone;
        return telephone + joined;
    }
    QString t = telephone;
    const qsizetype at = t.indexOf(joined);
    if (at >= 0)
        t.remove(at, joined.size());
    return t;
}

} // namespace kdd::PhoneRules
