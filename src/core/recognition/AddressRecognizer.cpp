/*
 * Turns pasted order text into receiver fields, each with candidates and a chosen text. recognize
 * normalizes the text (blank lines out, full-width punctuation to ASCII, labels given colons, the
 * caller's replacements applied, address and telephone labels on their own lines) and passes it to
 * extract. extract runs numbered steps over a working copy w. A lone mobile and a lone telephone
 * are blanked out of w so that later patterns do not take their digits; town and unit search the
 * untouched text instead. Later steps read earlier results, since province, city and town texts
 * exclude address and name candidates, so the order of the steps matters.
 */
#include "core/recognition/AddressRecognizer.h"

#include "core/recognition/PatternSearch.h"
#include "core/util/TextUtils.h"

namespace kdd {

namespace {

// Every recognition pattern is built through compileRecognitionPattern from UTF-8 source text,
// once, in the constructor.
QRegularExpression pattern(const char *text)
{
    return compileRecognitionPattern(QString::fromUtf8(text));
}

QList<QRegularExpression> patterns(std::initializer_list<const char *> texts)
{
    QList<QRegularExpression> list;
    for (const char *t : texts)
        list << pattern(t);
    return list;
}

// Only the first occurrence goes; text without the part is left as it is.
void removeFirst(QString &text, const QString &part)
{
    if (part.isEmpty())
        return;
    const qsizetype at = text.indexOf(part);
    if (at >= 0)
        text.remove(at, part.size());
}

bool containsAny(const QString &text, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *p : parts)
        if (text.contains(QStringView(p)))
            return true;
    return false;
}

bool equalsAny(const QString &text, std::initializer_list<const char16_t *> values)
{
    for (const char16_t *v : values)
        if (text == QStringView(v))
            return true;
    return false;
}

// The fourth telephone pattern takes its delimiters with it (",12345678,"):
// a number cannot start or end with them.
QString withoutDelimiters(QString value)
{
    auto delimiter = [](QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('|'); };
    // One delimiter comes off an end at a time, and blanks are trimmed after each, so ",12345678|"
    // becomes "12345678". A value made only of delimiters ends up empty.
    while (!value.isEmpty() && (delimiter(value.front()) || delimiter(value.back()))) {
        if (delimiter(value.front()))
            value.remove(0, 1);
        else
            value.chop(1);
        value = trimBlanks(value);
    }
    return value;
}

using F = RecognizedFieldId;

} // namespace

QStringList recognitionSourceCaptions()
{
    // extract compares options.source against kSourcePaipai.
    return {kSourceTaobao, kSourcePaipai, kSourceEachNet, kSourceOther};
}

QString recognizedFieldLabel(RecognizedFieldId id)
{
    // Both tables are indexed by RecognizedFieldId, so they must keep the enum's order and hold
    // kRecognizedFieldCount entries; id must be below that count.
    static const char16_t *const labels[kRecognizedFieldCount] = {
        u"单位全称:", u"联系人:", u"电话:", u"手机:", u"国家:",
        u"省:", u"市/县:", u"镇/区:", u"地址:", u"邮编:"};
    return QString::fromUtf16(labels[int(id)]);
}

QString recognizedFieldKey(RecognizedFieldId id)
{
    static const char *const keys[kRecognizedFieldCount] = {
        "unit", "contact", "telephone", "mobile", "country",
        "province", "city", "town", "address", "postcode"};
    return QString::fromLatin1(keys[int(id)]);
}

AddressRecognizer::AddressRecognizer()
{
    // For telephone, province, city and unit, extract tries each listed pattern in turn, and the
    // last one with matches wins. For name, town and address, the matches of all listed patterns
    // are joined as candidates. The *Sub patterns are handed to expressionFind beside a main
    // pattern; the remaining single patterns are fallbacks for later steps.
    m_namePatterns = patterns({
        R"re(([李]|[王]|[张]|[刘]|[陈]|[杨]|[黄]|[赵]|[周]|[吴]|[徐]|[孙]|[朱]|[马]|[胡]|[郭]|[林]|[何]|[高]|[梁]|[郑]|[罗]|[宋]|[谢]|[唐]|[韩]|[曹]|[许]|[邓]|[萧]|[冯]|[曾]|[程]|[蔡]|[彭]|[潘]|[袁]|[于]|[董]|[余]|[苏]|[叶]|[吕]|[魏]|[蒋]|[田]|[杜]|[丁]|[沈]|[姜]|[范]|[傅]|[钟]|[卢]|[江]|[汪]|[戴]|[崔]|[任]|[陆]|[廖]|[姚]|[方]|[金]|[邱]|[夏]|[谭]|[韦]|[贾]|[邹]|[石]|[熊]|[孟]|[秦]|[阎]|[薛]|[侯]|[雷]|[白]|[龙]|[段]|[郝]|[孔]|[邵]|[史]|[毛]|[常]|[万]|[顾]|[赖]|[武]|[康]|[贺]|[严]|[尹]|[钱]|[施]|[牛]|[洪]|[龚]|[栾]|[肖]|[詹]|[翁]){1}[\W]{1,3}(\n|[ ]){1})re",
        R"re(([姓][名]|[收][货][人]|[联][系][人])[:][^ \n]{2,15})re",
        R"re([:|,][^ ]{2,5}[,])re",
    });
    m_telephonePatterns = patterns({
        R"re([电][话][:|：]([0-9]|-|\(|\)|\+){7,18})re",
        R"re([0-9]{3,4}-[0-9]{7,8}[-]{0,1}[0-9]{0,6})re",
        R"re([\(]{0,1}[0-9]{3,4}[\)]{0,1}[0-9]{7,8}[-]{0,1}[0-9]{0,6})re",
        R"re([,| ]{1}[0-9]{7,8}[,| ]{1})re",
    });
    // A 1 followed by 10 to 13 digits.
    m_mobilePattern = pattern(R"re([1]{1}[0-9]{10,13})re");
    m_unitPatterns = patterns({
        R"re(([ ]|[:]|\n){1}[^: \s]{5,}(([公][司])|([经][销][部])|([分][行])|([大][学])|([中][学])|([小][学])|([学][院])|([人][事][处])|([委][员][会])|([组][织][部])|([卫][生][院])|([分][院])|[校]|[厅]|[办]|[局]|[站]|([营][业][部])|([办][事][处])))re",
        R"re(([ ]|[:]|\n){1}[^: \s]{2,}(([检][察][院])|([法][院])|([医][院])|([公][安][局])|([税][务][局])))re",
    });
    m_provincePatterns = patterns({
        R"re(([广][东]|[福][建]|[北][京]|[天][津]|[河][北]|[上][海]|[江][苏]|[浙][江]|[山][西]|[辽][宁]|[吉][林]|[黑][龙][江]|[安][徽]|[江][西]|[山][东]|[河][南]|[湖][北]|[湖][南]|[海][南]|[广][西][壮][族][自][治][区]|[广][西]|[新][疆][维][吾][尔][族][自][治][区]|[新][疆]|[西][藏][自][治][区]|[西][藏]|[内][蒙][古][自][治][区]|[内][蒙][古]|[宁][夏][回][族][自][治][区]|[宁][夏]|[重][庆]|[贵][州]|[云][南]|[陕][西]|[甘][肃]|[青][海]|[四][川]|[香][港]|[澳][门]|[台][湾]){1}([省]|[市]){0,1})re",
        R"re((省:)([^ \n,]){2,10})re",
        R"re(([上][海]|[重][庆]|[北][京]|[天][津]))re",
    });
    m_cityPatterns = patterns({
        R"re((([ ]|[\n]|[省])){1}[^ ]{2,16}([市]|[县]|[盟]){1})re",
        R"re((([市]|[县])[:]){1}[^ ]{2,16}([市]|[县]|[盟]){0,1}([ ]|\s){0,1})re",
        R"re(([上][海]|[重][庆]|[北][京]|[天][津]){1}([市]){1})re",
    });
    m_townPatterns = patterns({
        R"re((([镇]|[区])[:]){0,1}[^ 0-9a-zA-Z]{2,4}([镇]|[区]|[旗]){1})re",
        R"re((([镇]|[区])[:]){1}[^ 0-9a-zA-Z]{2,4}([镇]|[区]|[旗]){0,1})re",
    });
    m_addressPatterns = patterns({
        R"re([^,:]{5,30}([房]|[座]|[楼]|([大][厦])|([商][厦])|[苑]|[室]|[#]|[号]|[路]|[栋]|[幢]|[村]|[镇]|[乡]|[街]|[园]|([校][区])|([单][元])|([宿][舍])|([公][寓])|[道]){1,}([^,:]{2,30}))re",
        R"re([ |,|:]{1}[^\n,:]{2,4}([省]|[自][治][区]|[盟]){1}[^\n,:]{2,5}([市]|[县]|[旗]){1}[^\n,:]{4,60}[,|\s|\n]{0,1})re",
    });
    // A delimiter is needed on each side of the six digits, so longer digit runs do not match.
    // extract then takes the bare digits out with m_postcodeDigits.
    m_postcodePattern = pattern(R"re(([:|[\(]|[ ]|[,]|[\s]){1}[0-9]{6}([\)]|[,]|[\s]){1})re");
    m_countryPattern = pattern(R"re(([国][家]|[地][区])[:][^ \n]{2,24})re");

    m_citySub = pattern(R"re([^省]{1,})re");
    m_townSub = pattern(R"re(([^市]{1,5}))re");
    m_addressSub = pattern(R"re([^:,]{5,70})re");
    m_paipaiAddress = pattern(R"re(([ ][^\n]{5,45}[ ][^\n\(]{5,35}))re");
    m_paipaiAddressSub = pattern(R"re([^\n]{3,}([座]|[楼]|[厦]|[号]|[室]|[路]|[栋]|[幢]|[舍]|[街]|[园]|[道]|[村]|[#]|([宿][舍])|([校][区])|([单][元])|[段]|[乡]){1,}([^\n]{0,60}))re");
    m_postcodeDigits = pattern(R"re([0-9]{6})re");
    m_nameFallback = pattern(R"re([\s|\n| |:]{1}[^\n0-9a-zA-Z ]{2,5}[ ])re");
    m_addressByShape = pattern(R"re([^\s\n| ]{1}[^ ,]{7,30}[\s|\n| |,]{0,1})re");
    m_addressByLabel = pattern(R"re([地][址][:][^\n,\s:]{7,40})re");
    m_telephoneFallback = pattern(R"re([0-9]{7,8}[-]{0,1}[0-9]{4,6})re");
}

QString AddressRecognizer::withMemoLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            // Each CR, LF or CRLF becomes a single CRLF, so "a\nb\r\nc\rd" gives
            // "a\r\nb\r\nc\r\nd". Skipping the LF after a CR keeps an existing CRLF from turning
            // into two breaks.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString AddressRecognizer::normalize(const QString &input, const QList<ReplacementPair> &replacements) const
{
    const QString crlf = QStringLiteral("\r\n");
    const QString text = withoutLoneSurrogates(input);

    // Blank lines go, but the last line is never looked at.
    QStringList lines = text.split(crlf);
    // Walking backwards keeps the remaining indexes valid as lines are removed.
    for (qsizetype i = lines.size() - 2; i >= 0; --i)
        if (trimBlanks(lines.at(i)).isEmpty())
            lines.removeAt(i);
    QString t = lines.join(crlf);
    // Text that is all blank comes back as it was given, without the replacements or the
    // surrounding markers.
    if (trimBlanks(t).isEmpty())
        return text;

    // These status words become commas, so they separate the fields beside them instead of joining
    // them.
    t.replace(QStringLiteral("旺旺在线"), QStringLiteral(","));
    t.replace(QStringLiteral("旺旺离线"), QStringLiteral(","));
    t.replace(QStringLiteral("手机在线"), QStringLiteral(","));
    // The ideographic space and the full-width hyphen and colon become ASCII, so patterns looking
    // for ' ', '-' and ':' match them. Double spaces are halved in one pass: four spaces become
    // two, not one.
    t.replace(QChar(0x3000), QLatin1Char(' '));
    t.replace(QChar(0xFF0D), QLatin1Char('-'));
    t.replace(QChar(0xFF1A), QLatin1Char(':'));
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    t.replace(QStringLiteral(": "), QStringLiteral(":"));
    // A label gets its colon only when no occurrence of it already has one. If any does, the other
    // bare occurrences stay bare.
    if (!t.contains(QStringLiteral("地址:")))
        t.replace(QStringLiteral("地址"), QStringLiteral("地址:"));
    if (!t.contains(QStringLiteral("姓名:")))
        t.replace(QStringLiteral("姓名"), QStringLiteral("姓名:"));
    if (!t.contains(QStringLiteral("联系人:")))
        t.replace(QStringLiteral("联系人"), QStringLiteral("联系人:"));
    // Full-width commas become ASCII and blanks next to commas go, so comma-delimited patterns see
    // tight fields.
    t.replace(QChar(0xFF0C), QLatin1Char(','));
    t.replace(QStringLiteral(", "), QStringLiteral(","));
    t.replace(QStringLiteral(" ,"), QStringLiteral(","));
    // After this, a region label no longer matches m_countryPattern, which looks for either label
    // followed by ':'.
    t.replace(QStringLiteral("地区:"), QStringLiteral("区域:"));
    // The caller's replacements run after punctuation has been made ASCII and labels have colons,
    // and before the label line breaks are added.
    for (const ReplacementPair &pair : replacements)
        if (!pair.find.isEmpty()) // an empty find text replaces nothing
            t.replace(pair.find, pair.replacement);
    // Every address and telephone label is moved onto a new line, unless some occurrence of it
    // already starts one.
    if (!t.contains(QStringLiteral("\r\n地址:")))
        t.replace(QStringLiteral("地址:"), QStringLiteral("\r\n地址:"));
    if (!t.contains(QStringLiteral("\r\n电话:")))
        t.replace(QStringLiteral("电话:"), QStringLiteral("\r\n电话:"));

    // The "\n\r" at both ends gives patterns that need a delimiter before or after a value
    // (postcode, unit, name) one at the very start and end of the text.
    return QStringLiteral("\n\r") + t + QStringLiteral("\n\r");
}

QStringList AddressRecognizer::telephoneMatches(const QString &text, const QRegularExpression &pattern) const
{
    QStringList values;
    for (const QString &v : expressionFind(text, pattern)) {
        const QString number = withoutDelimiters(v);
        if (!number.isEmpty())
            values << number;
    }
    return values;
}

QString AddressRecognizer::applyAddressProvinceRule(const QString &address, const QString &province,
                                                    const QString &city, const QString &town,
                                                    bool containProvinceCity)
{
    if (containProvinceCity) {
        // The contains checks look at a copy with its ends trimmed and its first space removed,
        // but the prefix is put before the unchanged address.
        QString a = trimBlanks(address);
        removeFirst(a, QStringLiteral(" "));
        QString prefix;
        // Whatever the address lacks is put in front, in province, city, town order. Address
        // "中山路1号", province "广东", city "广州市" and town "天河区" give "广东广州市天河区中山路1号".
        if (!a.contains(province))
            prefix += province;
        if (!a.contains(city))
            prefix += city;
        if (!a.contains(town))
            prefix += town;
        return prefix + address;
    }
    QString result = address;
    // The city is cut before the province, so a city text that holds the province goes whole
    // before the province alone is looked for. Leading blanks and commas left behind go after each
    // cut.
    for (const QString *part : {&city, &province, &town}) {
        if (part->isEmpty())
            continue;
        removeFirst(result, *part);
        result = trimBlanks(result);
        while (result.startsWith(QLatin1Char(',')))
            result.remove(0, 1);
    }
    return result;
}

void AddressRecognizer::applyAddressRule(RecognitionResult &r, bool containProvinceCity) const
{
    RecognizedField &address = r.field(F::Address);
    address.text = applyAddressProvinceRule(address.text, r.text(F::Province), r.text(F::City),
                                            r.text(F::Town), containProvinceCity);
}

RecognitionResult AddressRecognizer::recognize(const QString &text, const QList<ReplacementPair> &replacements,
                                               const ExtractionOptions &options) const
{
    return extract(normalize(text, replacements), options);
}

RecognitionResult AddressRecognizer::extract(const QString &memoText, const ExtractionOptions &options) const
{
    RecognitionResult r;
    r.normalizedText = withoutLoneSurrogates(memoText);
    const QString &m = r.normalizedText;
    // w loses the numbers that steps blank out; m keeps the text as normalized, for town and unit.
    QString w = r.normalizedText;
    const QString blank = QStringLiteral(" ");

    RecognizedField &unit = r.field(F::Unit);
    RecognizedField &name = r.field(F::Contact);
    RecognizedField &phone = r.field(F::Telephone);
    RecognizedField &mobile = r.field(F::Mobile);
    RecognizedField &country = r.field(F::Country);
    RecognizedField &province = r.field(F::Province);
    RecognizedField &city = r.field(F::City);
    RecognizedField &town = r.field(F::Town);
    RecognizedField &address = r.field(F::Address);
    RecognizedField &postcode = r.field(F::Postcode);

    // 1. Mobile: a single number is blanked out of the working text.
    mobile.setCandidates(expressionFind(w, m_mobilePattern));
    // With two or more mobiles, nothing is blanked, and they stay visible to the telephone
    // patterns.
    if (mobile.candidates.size() == 1)
        w.replace(mobile.candidates.first(), blank);

    // 2. Telephone: the last pattern with a result decides.
    for (const QRegularExpression &p : m_telephonePatterns) {
        const QStringList found = telephoneMatches(w, p);
        if (!found.isEmpty())
            phone.setCandidates(found);
        // The check runs after every pattern, so a single number found by an earlier pattern is
        // blanked before the next pattern can find it again.
        if (phone.candidates.size() == 1) {
            w.replace(phone.candidates.first(), blank);
            phone.text.replace(QLatin1Char('\''), QLatin1Char(' '));
        }
    }

    // 3. Country.
    country.setCandidates(expressionFind(w, m_countryPattern));

    // 4. Province: the last pattern with a result decides.
    for (const QRegularExpression &p : m_provincePatterns) {
        const QStringList found = expressionFind(w, p);
        if (!found.isEmpty())
            province.setCandidates(found);
    }

    // 5. City, without the province when it is long enough to hold one.
    for (const QRegularExpression &p : m_cityPatterns) {
        const QStringList found = expressionFind(w, p, &m_citySub);
        if (!found.isEmpty())
            city.setCandidates(found);
    }
    if (gbkLength(city.text) > 6)
        removeFirst(city.text, province.text);

    // 6. Town, searched in the untouched text; names that only look like a
    // district are dropped.
    town.setCandidates(expressionFind(m, m_townPatterns.at(0), &m_townSub)
                       + expressionFind(m, m_townPatterns.at(1), &m_townSub));
    // After each removal, the first remaining candidate is selected, or the text is cleared when
    // none is left.
    for (qsizetype i = town.candidates.size() - 1; i >= 0; --i) {
        const QString &c = town.candidates.at(i);
        if (containsAny(c, {u"小区", u"自治区", u"名胜区"}) || equalsAny(c, {u"风景区", u"工业区", u"工业园区", u"区"})) {
            town.removeAt(int(i));
            if (town.candidates.isEmpty())
                town.text.clear();
            else
                town.select(0);
        }
    }

    // 7. Address: the longest candidate that is more than a place name.
    address.candidates = expressionFind(w, m_addressPatterns.at(0), &m_addressSub)
        + expressionFind(w, m_addressPatterns.at(1), &m_addressSub);
    // For this source, each long match is added and selected at once; the longest-candidate pass
    // below can still choose another.
    if (options.source == kSourcePaipai) {
        for (const QString &v : expressionFind(w, m_paipaiAddress, &m_paipaiAddressSub)) {
            if (gbkLength(v) > 6) {
                address.candidates << v;
                address.select(int(address.candidates.size() - 1));
            }
        }
    }
    for (qsizetype i = address.candidates.size() - 1; i >= 0; --i) {
        const QString &c = address.candidates.at(i);
        if (c == province.text || c == city.text || c == town.text || gbkLength(c) <= 6)
            address.removeAt(int(i));
    }
    int best = -1;
    int bestLength = 0;
    // The walk goes from the end and takes a candidate only when it is strictly longer, so equal
    // lengths keep the later one: lengths 10, 12, 12 select index 2.
    for (qsizetype i = address.candidates.size() - 1; i >= 0; --i) {
        const int length = gbkLength(address.candidates.at(i));
        if (length > bestLength) {
            best = int(i);
            bestLength = length;
        }
    }
    if (best >= 0)
        address.select(best);
    removeFirst(address.text, options.previousName + blank);
    // The rule runs here and again after the fallbacks, so an address found only by shape or label
    // gets it too.
    applyAddressRule(r, options.containProvinceCity);

    // 8. Postcode: six digits between delimiters.
    const QStringList zip = expressionFind(w, m_postcodePattern);
    // Only the first delimited match is used for the postcode.
    if (!zip.isEmpty())
        postcode.setCandidates(expressionFind(zip.first(), m_postcodeDigits));

    // 9. Contact name.
    name.candidates = expressionFind(w, m_namePatterns.at(0)) + expressionFind(w, m_namePatterns.at(1))
        + expressionFind(w, m_namePatterns.at(2));
    for (qsizetype i = name.candidates.size() - 1; i >= 0; --i) {
        const QString &c = name.candidates.at(i);
        // Blank candidates, the listed place-name fragments, texts equal to the province, city or
        // town, and candidates of 2 or less by gbkLength all go.
        if (trimBlanks(c).isEmpty() || equalsAny(c, {u"龙江省", u"江区", u"江省", u"江镇", u"江市"}))
            name.removeAt(int(i));
        else if (c == province.text || c == city.text || c == town.text || gbkLength(c) <= 2)
            name.removeAt(int(i));
    }
    // The fallback pattern runs only when every candidate was dropped.
    if (name.candidates.isEmpty())
        name.candidates << expressionFind(w, m_nameFallback);
    if (name.candidates.size() == 1) {
        name.select(0);
    } else if (!name.candidates.isEmpty()) {
        int chosen = 0;
        // With several candidates, the last one that holds none of the listed place characters and
        // differs from the province and city wins. If none qualifies, the first is taken.
        for (qsizetype i = name.candidates.size() - 1; i >= 0; --i) {
            const QString &c = name.candidates.at(i);
            if (!containsAny(c, {u"省", u"市", u"区", u"县", u"镇", u"村", u"组"}) && c != province.text
                && c != city.text) {
                chosen = int(i);
                break;
            }
        }
        name.select(chosen);
    }
    // Commas are stripped after the choice, so the chosen text is read again from its candidate.
    for (QString &c : name.candidates)
        c.remove(QLatin1Char(','));
    if (name.selected >= 0)
        name.text = name.candidates.at(name.selected);

    // 10. Unit, searched in the untouched text.
    for (const QRegularExpression &p : m_unitPatterns) {
        const QStringList found = expressionFind(m, p);
        if (!found.isEmpty())
            unit.setCandidates(found);
    }

    // The shape and label fallbacks skip a match equal to the chosen telephone or mobile.
    auto notANumber = [&](const QString &v) { return v != phone.text && v != mobile.text; };

    // 11. Address by shape, when a name was found but no address.
    if (!name.candidates.isEmpty() && address.text.isEmpty()) {
        for (const QString &v : expressionFind(w, m_addressByShape))
            if (notANumber(v))
                address.candidates << v;
        if (!address.candidates.isEmpty())
            address.select(0);
    }

    // 12. Address by its label.
    if (address.candidates.isEmpty()) {
        for (const QString &v : expressionFind(w, m_addressByLabel))
            if (notANumber(v))
                address.candidates << v;
        if (!address.candidates.isEmpty())
            address.select(0);
    }

    // 13.
    applyAddressRule(r, options.containProvinceCity);

    // 14. The town leaves the front of the address; a county found as a
    // second city serves as the town.
    if (!town.text.isEmpty()) {
        // With town "天河区" and address "天河区中山路1号", the address becomes "中山路1号".
        if (address.text.startsWith(town.text))
            address.text = trimBlanks(address.text.mid(town.text.size()));
    } else if (city.candidates.size() >= 2 && city.candidates.at(1).contains(QStringLiteral("县"))) {
        town.text = city.candidates.at(1);
    }

    // 15. Labels of contact details are not addresses.
    for (qsizetype i = address.candidates.size() - 1; i >= 0; --i)
        if (containsAny(address.candidates.at(i), {u"电话号码", u"手机号码", u"邮箱"}))
            address.removeAt(int(i));
    // When nothing is selected after the removals, the first remaining candidate is chosen.
    if (address.selected < 0 && !address.candidates.isEmpty())
        address.select(0);

    // 16. A telephone that is part of the mobile number is the mobile number.
    if (!phone.text.isEmpty() && mobile.text.contains(phone.text))
        phone.text = mobile.text;

    // 17. Any long number serves as the telephone.
    if (phone.text.isEmpty()) {
        // The fallback matches are appended to any candidates already there, and the first
        // candidate of all is selected.
        phone.candidates << telephoneMatches(w, m_telephoneFallback);
        if (!phone.candidates.isEmpty())
            phone.select(0);
    }

    // 18. Short province names.
    static const std::pair<const char16_t *, const char16_t *> shortNames[] = {
        {u"广西壮族自治区", u"广西"}, {u"宁夏回族自治区", u"宁夏"}, {u"西藏自治区", u"西藏"},
        {u"新疆维吾尔自治区", u"新疆"}, {u"新疆维吾尔族自治区", u"新疆"}, {u"内蒙古自治区", u"内蒙古"}};
    // Only exact long names are shortened, so "广西壮族自治区" becomes "广西" and a province that is
    // already short stays as it is.
    for (const auto &[longName, shortName] : shortNames) {
        if (province.text == QStringView(longName)) {
            province.text = QString::fromUtf16(shortName);
            break;
        }
    }

    // 19. A lone comma at the very end of the address goes.
    const qsizetype comma = address.text.indexOf(QLatin1Char(','));
    if (comma >= 0 && comma == address.text.size() - 1)
        address.text.chop(1);

    return r;
}

} // namespace kdd
