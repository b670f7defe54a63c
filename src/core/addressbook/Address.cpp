/*
 * Keeps the one fixed list that pairs each of the ten address fields with its stored column name,
 * and trims a whole Address by walking that list.
 */
#include "Address.h"

#include "core/util/TextUtils.h"

namespace kdd {

const AddressColumn (&addressColumns())[10]
{
    static const AddressColumn columns[10] = {
        {"全称", &Address::name},       {"联系人", &Address::contact}, {"电话", &Address::phone},
        {"手机", &Address::mobile},     {"国家", &Address::country},   {"省", &Address::province},
        {"市", &Address::city},         {"镇区", &Address::town},      {"地址", &Address::address},
        {"邮编", &Address::postcode}};
    return columns;
}

Address Address::trimmed() const
{
    Address out;
    // Member pointers let one loop cover every field, so a field added to the list is trimmed with
    // no change here.
    for (const AddressColumn &c : addressColumns())
        out.*c.member = trimBlanks(this->*c.member);
    return out;
}

} // namespace kdd
