#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

// Message put into the amount boxes when the fee has more integer digits
// than the form has boxes.
inline const QString kAmountLimitMessage = QStringLiteral("超出位数限制");

// Fixed-length string of capital digits, one per box of the form's amount
// row: integerPlaces boxes before the point, then 0, 1 or 2 decimals as the
// format says ("0", ".0", "0.0", ".00", "0.00"; anything else means two).
// amount must have passed isNumberText. A zero amount gives the single
// character "零"; too many integer digits give kAmountLimitMessage; a text
// that is not one number (e.g. "1.2.3") gives an empty text.
QString amountToCapitals(const QString &amount, int integerPlaces, const QString &format);

// Trimmed not empty, and every character a digit or a point.
bool isNumberText(const QString &text);
// Trimmed not empty, and every character a digit.
bool isDigitsOnly(const QString &text);

// Pieces between occurrences of separator; always the piece after the last
// one, so "a,b," gives a, b and an empty piece and "" gives one empty piece.
QStringList splitText(const QString &text, const QString &separator);

// Removes blanks and control characters (everything up to U+0020) at both
// ends, as the form boxes' texts are trimmed throughout the program.
QString trimBlanks(const QString &text);

// Length in bytes of the GBK encoding (code page 936): two per Chinese
// character, one per ASCII character. Characters GBK cannot hold count one.
int gbkLength(const QString &text);

// The text with every unpaired UTF-16 surrogate (half of a broken emoji, as
// some web pages put on the clipboard) replaced by U+FFFD. Pattern searches
// refuse a text that holds one and find nothing at all in it.
QString withoutLoneSurrogates(const QString &text);

// GBK bytes to text and back, for files written by older installations.
QString fromGbk(const QByteArray &bytes);
QByteArray toGbk(const QString &text);

// A text file's bytes as text: UTF-8 (a leading byte order mark dropped),
// or GBK as older installations wrote. Bytes that are not UTF-8 are GBK.
// Short GBK texts are often valid UTF-8 as well ("小" is D0 A1, which UTF-8
// reads as the Cyrillic "С"), so valid UTF-8 is still read as GBK when its
// characters are ones this program's files do not hold (outside ASCII,
// Chinese and the usual punctuation), all of them in the range two-byte
// UTF-8 sequences give (Latin, Greek, Cyrillic: what GBK pairs read as),
// and the GBK reading has fewer of them.
// wasGbk (optional) tells which reading was taken.
QString decodeUtf8OrGbk(const QByteArray &bytes, bool *wasGbk = nullptr);

} // namespace kdd
