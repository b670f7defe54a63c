#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kdd {

// Compiles a recognition pattern. The patterns are written for a
// backtracking dialect in which \w is ASCII only, \s is ASCII white space and
// a bar inside brackets is a literal bar: PCRE2 without Unicode properties
// reads them the same way. One change is made on the way: every negated
// class [^...] also excludes CR and LF, so that no field runs across a line
// break (a labelled multi-line paste would otherwise pour the next lines into
// the city and the address).
QRegularExpression compileRecognitionPattern(const QString &pattern);

// The pattern text as compiled: negated classes extended by \r\n.
QString withLineBreaksExcluded(const QString &pattern);

// Every match of pattern in text, left to right, each trimmed; an empty
// value is skipped; a value with ":" keeps only what follows the first ":";
// with a sub-pattern the value is then replaced by expressionFindOne on it;
// non-empty values are returned in match order.
QStringList expressionFind(const QString &text, const QRegularExpression &pattern,
                           const QRegularExpression *subPattern = nullptr);

// The trimmed value of the last match of pattern in text, or "" without one.
QString expressionFindOne(const QString &text, const QRegularExpression &pattern);

} // namespace kdd
