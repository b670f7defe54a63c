/*
 * Compiles the recognition patterns and runs them over the pasted text. compileRecognitionPattern
 * first rewrites every negated bracket class so that it cannot cross a line break, then compiles
 * the result. expressionFind collects every match as a trimmed value and drops any label before a
 * colon. It can narrow each value with a second pattern through expressionFindOne, which keeps
 * only the last match. No state is kept between calls.
 */
#include "core/recognition/PatternSearch.h"

#include "core/util/TextUtils.h"

#include <QtGlobal>

namespace kdd {

QString withLineBreaksExcluded(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // An escaped character is copied together with its backslash, so "\[" and "\]" neither
        // open nor close a class, and "\^" is never read as negation.
        if (c == QLatin1Char('\\')) {
            out += c;
            if (i + 1 < pattern.size())
                out += pattern.at(++i);
            continue;
        }
        if (!inClass && c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // Only a ^ directly after the opening bracket counts as negation. It is consumed here
            // so that it is written once, followed by the added \r\n: "[^,]+" becomes "[^\r\n,]+".
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('^')) {
                out += QLatin1String("^\\r\\n");
                ++i;
            }
            continue;
        }
        // A '[' inside a class is an ordinary character here ("[:|[\(]").
        if (inClass && c == QLatin1Char(']'))
            inClass = false;
        out += c;
    }
    return out;
}

QRegularExpression compileRecognitionPattern(const QString &pattern)
{
    // No UseUnicodePropertiesOption: \w, \d and \s stay ASCII, so every
    // Chinese character is \W, as the patterns expect.
    QRegularExpression re(withLineBreaksExcluded(pattern));
    // An invalid pattern is only reported through qWarning and is still returned, so the caller
    // gets no error.
    re.optimize();
    if (!re.isValid())
        qWarning("recognition pattern %s: %s", qPrintable(pattern), qPrintable(re.errorString()));
    return re;
}

QStringList expressionFind(const QString &text, const QRegularExpression &pattern,
                           const QRegularExpression *subPattern)
{
    QStringList values;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        QString value = trimBlanks(it.next().captured(0));
        if (value.isEmpty())
            continue;
        // Only the first ASCII colon splits the value: "电话:010:123" gives "010:123". A full-width
        // "：" is not split here.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            value = value.mid(colon + 1);
        // If the sub-pattern finds nothing, the value becomes empty and is skipped below.
        if (subPattern)
            value = expressionFindOne(value, *subPattern);
        value = trimBlanks(value);
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

QString expressionFindOne(const QString &text, const QRegularExpression &pattern)
{
    // All matches are scanned, so with matches "a" and "b" the result is "b".
    QString last;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext())
        last = it.next().captured(0);
    return trimBlanks(last);
}

} // namespace kdd
