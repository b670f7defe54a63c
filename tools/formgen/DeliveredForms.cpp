/*
 * Builds the four waybill templates delivered with the program, each with its catalogue row and
 * one box per input, then validates them. Each form function fills a DeliveredForm and hands the
 * FormSheet, the template id and its tick captions to a CellLayout. Two boxes at the top get fixed
 * rectangles, and the rest are stacked as rows of columns. Each rows call returns a y that the
 * next block starts from. placePickMarks runs after all rows, and boxes() is copied into the form
 * last. layOutDeliveredForms then passes every form through check, which throws LayoutError on the
 * first bad box.
 */
#include "DeliveredForms.h"

#include "DeliveredControls.h"
#include "EntryMetrics.h"

namespace kdd::formgen {

namespace {

// Every input of the catalogue and every tick option has a box on the
// picture, big enough to show the input whole; no box overlaps another.
void check(const DeliveredForm &t)
{
    // Appended to every error message, e.g. " on template 1402".
    const QString where = QStringLiteral(" on template %1").arg(t.id);
    const QStringList names = formInputs(t);
    for (const QString &name : names)
        if (!t.boxes.contains(name))
            throw LayoutError(name + QStringLiteral(" has no box") + where);
    // The reverse pass rejects boxes placed under a name that is not in the input list, such as a
    // misspelt control name.
    for (auto it = t.boxes.cbegin(); it != t.boxes.cend(); ++it)
        if (!names.contains(it.key()))
            throw LayoutError(it.key() + QStringLiteral(" is no input") + where);
    // QRect(QPoint, QSize) covers pixels 0 to width - 1, and contains() needs the whole box
    // inside, so a 780-wide box starting at x 1 fails on a 780-wide picture.
    const QRect picture(QPoint(0, 0), t.picture);
    for (int i = 0; i < names.size(); ++i) {
        const QRect a = t.boxes.value(names[i]);
        if (a.width() < 1 || a.height() < 1 || !picture.contains(a))
            throw LayoutError(names[i] + QStringLiteral(" lies outside the picture") + where);
        // For tick options the index is the text after the eight-character prefix: "defCheck2"
        // gives "2", the third caption. Other names parse to 0, and value() gives an empty string
        // past the list's end.
        const QString caption = t.tickCaptions().value(names[i].mid(8).toInt());
        const QSize least = minimumBox(names[i], caption);
        if (a.width() < least.width() || a.height() < least.height())
            throw LayoutError(QStringLiteral("%1 is %2 x %3, it needs %4 x %5")
                                  .arg(names[i]).arg(a.width()).arg(a.height()).arg(least.width()).arg(least.height())
                              + where);
        // Each pair is tested once, since j starts after i. intersects() needs a shared pixel, so
        // boxes that only abut pass.
        for (int j = i + 1; j < names.size(); ++j)
            if (a.intersects(t.boxes.value(names[j])))
                throw LayoutError(names[i] + QStringLiteral(" overlaps ") + names[j] + where);
    }
}

// Four tick captions, so four defCheck boxes are placed. The left column (28 + 444) and the sign
// row (6 + 466) both end at x 472, where the right column starts; that column ends at 472 + 302 =
// 774, inside the 780-pixel picture.
DeliveredForm sf(const FormSheet &sheet)
{
    DeliveredForm t{1401, QStringLiteral("快递单(顺丰速运)"), QStringLiteral("顺丰速运"), QStringLiteral("kdd_sf.jpg"),
                    QSize(780, 420), QSize(2300, 1270), 0, 1, QStringLiteral("默认"),
                    QStringLiteral("寄付,到付,月结,保价"), {}};
    CellLayout L(sheet, t.id, t.tickCaptions());
    L.place(QStringLiteral("zdPJBH"), QRect(606, 36, 164, 20));
    L.place(QStringLiteral("zdZYYYQC"), QRect(214, 36, 168, 20));
    int y = L.rows(28, 60, 444, {
        {26, {{290, {"zdHKR"}}, {Rest, {"zdUserCode"}}}},
        {26, {{140, {"zdHKRLXR"}}, {150, {"zdhkrDH"}}, {Rest, {"hkrHandset"}}}},
        {26, {{112, {"zdHKRS"}}, {112, {"zdHKRXS"}}, {112, {"edtFJRTown"}}, {Rest, {"edtCountryFrom"}}}},
        {46, {{Rest, {"zdHkrDZ"}}}},
        {26, {{140, {"zdHKRYB"}}, {Rest, {"cbFromSite"}}}},
    });
    y = L.rows(28, y, 444, {
        {26, {{Rest, {"zdSKR"}}}},
        {26, {{140, {"zdSKRLXR"}}, {150, {"zdskrDH"}}, {Rest, {"skrHandset"}}}},
        {26, {{112, {"zdSKRS"}}, {112, {"zdSKRXS"}}, {112, {"edtSJRTown"}}, {Rest, {"edtCountryDest"}}}},
        {46, {{Rest, {"zdSkrDZ"}}}},
        {26, {{140, {"zdSKRYB"}}, {Rest, {"cbDestSite"}}}},
    });
    // The bottom edge of the left column, below the signature row.
    const int bottom = L.rows(6, y, 466, {{26, {{Rest, {"zdSign"}}}}});
    const int right = L.rows(472, 60, 302, {
        {56, {{Rest, {"zdWPNR"}}}},
        {26, {{90, {"edtAmount"}}, {106, {"edtWeight"}}, {Rest, {"edtMoney"}}}},
        {40, {{Rest, {"zdJEDX1"}}}},
        {26, {{151, {"zdDef1"}}, {Rest, {"zdDef2"}}}},
        {26, {{Rest, {"defCheck0", "defCheck1", "defCheck2", "defCheck3"}}}},
        {26, {{Rest, {{"zdNian", 34}, {"zdYue", 20}, {"zdRi", 20}, {"zdTime", 20}, "SelDate"}}}},
        {26, {{151, {"zdDef3"}}, {Rest, {"zdDef4"}}}},
        {26, {{Rest, {"zdDef5"}}}},
    });
    // Giving zdBz a height of bottom - right stretches it from under the right column down to the
    // left column's bottom, so both columns end on one line.
    L.rows(472, right, 302, {{bottom - right, {{Rest, {"zdBz"}}}}});
    // Pick marks are placed after every row, and the boxes are read only once all placements are
    // done.
    L.placePickMarks();
    t.boxes = L.boxes();
    return t;
}

// Sender (28 + 372 = 400) and receiver (422 + 372 = 794) sit side by side; every block below also
// ends at x 794 of the 800-pixel picture.
DeliveredForm sto(const FormSheet &sheet)
{
    DeliveredForm t{1402, QStringLiteral("快递单(申通快递)"), QStringLiteral("申通快递"), QStringLiteral("kdd_sto.jpg"),
                    QSize(800, 420), QSize(2410, 1270), 0, 2, QStringLiteral("0"),
                    QStringLiteral("寄付,到付,月结"), {}};
    CellLayout L(sheet, t.id, t.tickCaptions());
    L.place(QStringLiteral("zdPJBH"), QRect(626, 36, 164, 20));
    L.place(QStringLiteral("zdZYYYQC"), QRect(236, 36, 168, 20));
    const int y0 = 58;
    int y = L.rows(28, y0, 372, {
        {28, {{250, {"zdHKR"}}, {Rest, {"cbFromSite"}}}},
        {28, {{118, {"zdHKRLXR"}}, {126, {"zdhkrDH"}}, {Rest, {"hkrHandset"}}}},
        {28, {{93, {"zdHKRS"}}, {93, {"zdHKRXS"}}, {93, {"edtFJRTown"}}, {Rest, {"edtCountryFrom"}}}},
        {48, {{Rest, {"zdHkrDZ"}}}},
        {28, {{140, {"zdHKRYB"}}, {Rest, {"zdUserCode"}}}},
    });
    // The returned y is dropped because both columns stack 28 + 28 + 28 + 48 + 28 = 160, so the
    // sender column's bottom serves for both.
    L.rows(422, y0, 372, {
        {28, {{250, {"zdSKR"}}, {Rest, {"cbDestSite"}}}},
        {28, {{118, {"zdSKRLXR"}}, {126, {"zdskrDH"}}, {Rest, {"skrHandset"}}}},
        {28, {{93, {"zdSKRS"}}, {93, {"zdSKRXS"}}, {93, {"edtSJRTown"}}, {Rest, {"edtCountryDest"}}}},
        {48, {{Rest, {"zdSkrDZ"}}}},
        {28, {{140, {"zdSKRYB"}}, {Rest, {"zdDef3"}}}},
    });
    // Goods over the collected amount at the left, fees and options at the
    // right.
    L.rows(6, y, 318, {
        {44, {{Rest, {"zdWPNR"}}}},
        {48, {{Rest, {"zdJEDX1"}}}},
    });
    // The left block (44 + 48) and this one (30 + 30 + 32) are both 92 tall, so this y also marks
    // the bottom of the left block.
    y = L.rows(324, y, 470, {
        {30, {{96, {"edtAmount"}}, {116, {"edtWeight"}}, {116, {"edtMoney"}}, {Rest, {"zdDef1"}}}},
        {30, {{Rest, {"defCheck0", "defCheck1", "defCheck2"}}}},
        {32, {{235, {"zdDef2"}}, {Rest, {"zdDef4"}}}},
    });
    // The second row's height, 386 - y - 28, makes the two rows together 386 - y tall.
    y = L.rows(6, y, 788, {
        {28, {{330, {{"zdNian", 34}, {"zdYue", 20}, {"zdRi", 20}, {"zdTime", 20}, "SelDate"}},
              {250, {"zdSign"}}, {Rest, {"zdDef5"}}}},
        {386 - y - 28, {{Rest, {"zdBz"}}}},
    });
    L.placePickMarks();
    t.boxes = L.boxes();
    return t;
}

// The left column (28 + 426) and the bottom row (6 + 448) both end at x 454, where the right
// column starts; that column reaches 754 of the 760-pixel picture.
DeliveredForm yto(const FormSheet &sheet)
{
    DeliveredForm t{1403, QStringLiteral("快递单(圆通速递)"), QStringLiteral("圆通速递"), QStringLiteral("kdd_yto.jpg"),
                    QSize(760, 430), QSize(2300, 1300), 0, 3, QStringLiteral("0"),
                    QStringLiteral("寄付,到付,保价,签回单"), {}};
    CellLayout L(sheet, t.id, t.tickCaptions());
    L.place(QStringLiteral("zdPJBH"), QRect(586, 38, 164, 20));
    L.place(QStringLiteral("zdZYYYQC"), QRect(208, 38, 168, 20));
    int y = L.rows(28, 62, 426, {
        {26, {{150, {"zdHKRLXR"}}, {148, {"zdhkrDH"}}, {Rest, {"hkrHandset"}}}},
        {26, {{300, {"zdHKR"}}, {Rest, {"cbFromSite"}}}},
        {46, {{Rest, {"zdHkrDZ"}}}},
        {26, {{112, {"zdHKRS"}}, {112, {"zdHKRXS"}}, {112, {"edtFJRTown"}}, {Rest, {"edtCountryFrom"}}}},
        {26, {{140, {"zdHKRYB"}}, {Rest, {"zdUserCode"}}}},
    });
    y = L.rows(28, y, 426, {
        {26, {{150, {"zdSKRLXR"}}, {148, {"zdskrDH"}}, {Rest, {"skrHandset"}}}},
        {26, {{300, {"zdSKR"}}, {Rest, {"cbDestSite"}}}},
        {46, {{Rest, {"zdSkrDZ"}}}},
        {26, {{112, {"zdSKRS"}}, {112, {"zdSKRXS"}}, {112, {"edtSJRTown"}}, {Rest, {"edtCountryDest"}}}},
        {26, {{140, {"zdSKRYB"}}, {Rest, {"zdDef3"}}}},
    });
    // The zdDef2 / zdDef5 row below the receiver; its bottom is where zdBz must end.
    const int bottom = L.rows(6, y, 448, {{32, {{234, {"zdDef2"}}, {Rest, {"zdDef5"}}}}});
    const int right = L.rows(454, 62, 300, {
        {56, {{Rest, {"zdWPNR"}}}},
        {26, {{130, {"edtAmount"}}, {Rest, {"edtWeight"}}}},
        {26, {{130, {"edtMoney"}}, {Rest, {"zdDef1"}}}},
        {26, {{Rest, {"defCheck0", "defCheck1", "defCheck2", "defCheck3"}}}},
        {40, {{Rest, {"zdJEDX1"}}}},
        {26, {{Rest, {{"zdNian", 34}, {"zdYue", 20}, {"zdRi", 20}, {"zdTime", 20}, "SelDate"}}}},
        {26, {{Rest, {"zdSign"}}}},
        {26, {{Rest, {"zdDef4"}}}},
    });
    L.rows(454, right, 300, {{bottom - right, {{Rest, {"zdBz"}}}}});
    L.placePickMarks();
    t.boxes = L.boxes();
    return t;
}

// The only template here with hvPrint 1, fed sideways. The blocks end at x 814 of the 820-pixel
// picture.
DeliveredForm ems(const FormSheet &sheet)
{
    DeliveredForm t{1404, QStringLiteral("快递单(EMS)"), QStringLiteral("EMS"), QStringLiteral("kdd_ems.jpg"),
                    QSize(820, 450), QSize(2400, 1320), 1, 4, QStringLiteral("0"),
                    QStringLiteral("标准快递,经济快递,代收货款,保价"), {}};
    CellLayout L(sheet, t.id, t.tickCaptions());
    L.place(QStringLiteral("zdPJBH"), QRect(646, 40, 164, 20));
    L.place(QStringLiteral("zdZYYYQC"), QRect(250, 40, 168, 20));
    const int y0 = 64;
    int y = L.rows(28, y0, 382, {
        {30, {{130, {"zdHKRLXR"}}, {126, {"zdhkrDH"}}, {Rest, {"hkrHandset"}}}},
        {30, {{Rest, {"zdHKR"}}}},
        {56, {{Rest, {"zdHkrDZ"}}}},
        {30, {{96, {"zdHKRS"}}, {96, {"zdHKRXS"}}, {96, {"edtFJRTown"}}, {Rest, {"edtCountryFrom"}}}},
        {30, {{140, {"zdHKRYB"}}, {136, {"zdUserCode"}}, {Rest, {"cbFromSite"}}}},
    });
    // The return is dropped: both columns stack 30 + 30 + 56 + 30 + 30 = 176.
    L.rows(432, y0, 382, {
        {30, {{130, {"zdSKRLXR"}}, {126, {"zdskrDH"}}, {Rest, {"skrHandset"}}}},
        {30, {{Rest, {"zdSKR"}}}},
        {56, {{Rest, {"zdSkrDZ"}}}},
        {30, {{96, {"zdSKRS"}}, {96, {"zdSKRXS"}}, {96, {"edtSJRTown"}}, {Rest, {"edtCountryDest"}}}},
        {30, {{140, {"zdSKRYB"}}, {Rest, {"cbDestSite"}}}},
    });
    // Goods, options and dates at the left; fees, signature and the
    // customer's numbers at the right.
    L.rows(6, y, 348, {
        {46, {{Rest, {"zdWPNR"}}}},
        {30, {{Rest, {"defCheck0", "defCheck1", "defCheck2", "defCheck3"}}}},
        {30, {{Rest, {{"zdNian", 34}, {"zdYue", 20}, {"zdRi", 20}, {"zdTime", 20}, "SelDate"}}}},
    });
    // The left block (46 + 30 + 30) and this one (26 + 26 + 26 + 28) are both 106 tall.
    y = L.rows(354, y, 460, {
        {26, {{100, {"edtAmount"}}, {110, {"edtWeight"}}, {110, {"edtMoney"}}, {Rest, {"zdDef1"}}}},
        {26, {{Rest, {"zdJEDX1"}}}},
        {26, {{230, {"zdSign"}}, {Rest, {"zdDef2"}}}},
        {28, {{160, {"zdDef3"}}, {150, {"zdDef4"}}, {Rest, {"zdDef5"}}}},
    });
    // The full-width memo runs from y down to 412.
    L.rows(6, y, 808, {{412 - y, {{Rest, {"zdBz"}}}}});
    L.placePickMarks();
    t.boxes = L.boxes();
    return t;
}

} // namespace

QStringList DeliveredForm::tickCaptions() const
{
    // Empty parts are kept, so "a,,b" gives three captions, and an empty checkBoxs still gives one
    // empty caption.
    return checkBoxs.split(QLatin1Char(','));
}

QStringList formInputs(const DeliveredForm &form)
{
    // The input list grows with the number of tick captions, so the defCheck boxes a layout places
    // must follow checkBoxs.
    return formControls(int(form.tickCaptions().size()));
}

QList<DeliveredForm> layOutDeliveredForms(const FormSheet &sheet)
{
    // All four forms are built before any is checked, in showOrd order 1 to 4. The first failing
    // check throws, and no list is returned.
    const QList<DeliveredForm> forms = {sf(sheet), sto(sheet), yto(sheet), ems(sheet)};
    for (const DeliveredForm &f : forms)
        check(f);
    return forms;
}

} // namespace kdd::formgen
