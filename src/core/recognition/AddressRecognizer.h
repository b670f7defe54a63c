#pragma once

#include "core/recognition/RecognitionResult.h"
#include "core/recognition/ReplacementPairs.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace kdd {

// Captions of the recognition window's source options. Only the 拍拍 one
// changes extraction.
inline const QString kSourceTaobao = QStringLiteral("淘宝收货地址");
inline const QString kSourcePaipai = QStringLiteral("拍拍收货地址");
inline const QString kSourceEachNet = QStringLiteral("易趣收货地址");
inline const QString kSourceOther = QStringLiteral("其他地址");
QStringList recognitionSourceCaptions();

struct ExtractionOptions
{
    QString source = kSourceTaobao;
    // 含省市: the address keeps province, city and town in front.
    bool containProvinceCity = false;
    // The contact name the previous extraction left in the name box; the
    // address step takes it (followed by a blank) out of the address.
    QString previousName;
};

// Splits a pasted shipping address into unit, contact, telephone, mobile,
// country, province, city, town, address and postcode: a fixed pipeline of
// replacements (normalize) followed by pattern searches in a fixed order
// (extract). The patterns are compiled once per recognizer, so keep one
// recognizer for many texts; it does not change after construction.
class AddressRecognizer
{
public:
    AddressRecognizer();

    // The normalisation pass. text uses CR LF line breaks, as the input memo
    // holds them (see withMemoLineBreaks). A blank text comes back unchanged.
    // Both passes read a lone UTF-16 surrogate as U+FFFD.
    QString normalize(const QString &text, const QList<ReplacementPair> &replacements) const;

    // The extraction pass over the input memo's text (normally what
    // normalize returned). The text itself is not changed.
    RecognitionResult extract(const QString &memoText, const ExtractionOptions &options) const;

    // What the window's "只识别以上内容" does: normalize, then extract.
    RecognitionResult recognize(const QString &text, const QList<ReplacementPair> &replacements,
                                const ExtractionOptions &options) const;

    // The address province rule: with 含省市 the missing province, city and
    // town go in front of the address; without it the city, the province and
    // the town are taken out of it (the city first, so that 上海市 leaves no
    // stray 市 behind the province 上海).
    static QString applyAddressProvinceRule(const QString &address, const QString &province,
                                            const QString &city, const QString &town,
                                            bool containProvinceCity);

    // Text typed or pasted outside the Windows memo carries bare LF (or CR)
    // line breaks; the memo the pipeline was made for holds CR LF pairs.
    static QString withMemoLineBreaks(const QString &text);

private:
    void applyAddressRule(RecognitionResult &result, bool containProvinceCity) const;
    QStringList telephoneMatches(const QString &text, const QRegularExpression &pattern) const;

    QList<QRegularExpression> m_namePatterns;
    QList<QRegularExpression> m_telephonePatterns;
    QRegularExpression m_mobilePattern;
    QList<QRegularExpression> m_unitPatterns;
    QList<QRegularExpression> m_provincePatterns;
    QList<QRegularExpression> m_cityPatterns;
    QList<QRegularExpression> m_townPatterns;
    QList<QRegularExpression> m_addressPatterns;
    QRegularExpression m_postcodePattern;
    QRegularExpression m_countryPattern;

    QRegularExpression m_citySub;
    QRegularExpression m_townSub;
    QRegularExpression m_addressSub;
    QRegularExpression m_paipaiAddress;
    QRegularExpression m_paipaiAddressSub;
    QRegularExpression m_postcodeDigits;
    QRegularExpression m_nameFallback;
    QRegularExpression m_addressByShape;
    QRegularExpression m_addressByLabel;
    QRegularExpression m_telephoneFallback;
};

} // namespace kdd
