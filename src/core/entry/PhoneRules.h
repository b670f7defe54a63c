#pragma once

#include <QString>

namespace kdd::PhoneRules {

// When the template has no mobile box the mobile number is printed in the
// telephone position: an empty telephone takes the mobile.
QString withMobileRule(const QString &telephone, const QString &mobile, bool mobileBoxVisible);

// "合并手机到电话": ticked appends "\" + mobile to the telephone (once, and
// only when it is not there yet; an empty telephone becomes the mobile);
// unticked removes the first "\" + mobile again.
QString mergeMobile(const QString &telephone, const QString &mobile, bool merge);

} // namespace kdd::PhoneRules
