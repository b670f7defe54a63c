#pragma once

namespace kdd {

// The boxes of one side of a waybill, sender or receiver, by control name.
struct WaybillSide
{
    const char *company, *contact, *telephone, *mobile, *country, *province, *city, *town, *address, *postcode;
};

inline constexpr WaybillSide kSenderSide = {"zdHKR", "zdHKRLXR", "zdhkrDH", "hkrHandset", "edtCountryFrom",
                                            "zdHKRS", "zdHKRXS", "edtFJRTown", "zdHkrDZ", "zdHKRYB"};
inline constexpr WaybillSide kReceiverSide = {"zdSKR", "zdSKRLXR", "zdskrDH", "skrHandset", "edtCountryDest",
                                              "zdSKRS", "zdSKRXS", "edtSJRTown", "zdSkrDZ", "zdSKRYB"};

} // namespace kdd
