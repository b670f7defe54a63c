/*
 * Runs the address recognizer over input texts in three ways: labelled plain text per field, a
 * JSON object per result, and a JSON-lines loop of one request line in, one result or error line
 * out. Every text goes through withMemoLineBreaks and the stored replacement pairs before
 * recognition. recognizeLine checks a request and runs the recognizer, and both recognizeRecord
 * and runJsonLines call it. resultToJsonLine builds its output bytes by hand, with keys in sorted
 * order, and leaves error lines to QJsonDocument.
 */
#include "RecognizeCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace kdd::cli {

// The replacement pairs are kept and passed to every recognition this object makes.
RecognizeCommand::RecognizeCommand(QList<ReplacementPair> replacements)
    : m_replacements(std::move(replacements))
{
}

void RecognizeCommand::printTexts(const QStringList &texts, const ExtractionOptions &options,
                                  QTextStream &out) const
{
    // Records are separated by one blank line, with none before the first.
    bool first = true;
    for (const QString &text : texts) {
        if (!first)
            out << '\n';
        first = false;
        const RecognitionResult r = m_recognizer.recognize(AddressRecognizer::withMemoLineBreaks(text),
                                                           m_replacements, options);
        // Every field is printed in id order, empty ones included, so each record has the same
        // number of lines.
        for (int i = 0; i < kRecognizedFieldCount; ++i) {
            const auto id = RecognizedFieldId(i);
            out << recognizedFieldLabel(id) << r.text(id) << '\n';
        }
    }
    out.flush();
}

QJsonObject RecognizeCommand::resultToJson(const RecognitionResult &result)
{
    QJsonObject fields;
    for (int i = 0; i < kRecognizedFieldCount; ++i) {
        const auto id = RecognizedFieldId(i);
        const RecognizedField &f = result.field(id);
        // Each field key maps to an object holding its text and its candidate list. The normalized
        // text sits beside the fields.
        fields.insert(recognizedFieldKey(id),
                      QJsonObject{{QStringLiteral("text"), f.text},
                                  {QStringLiteral("candidates"), QJsonArray::fromStringList(f.candidates)}});
    }
    return QJsonObject{{QStringLiteral("normalized"), result.normalizedText}, {QStringLiteral("fields"), fields}};
}

namespace {

// A string as QJsonDocument writes it in compact form: quote, backslash and
// control characters escaped, everything else as UTF-8, a lone surrogate as
// \u and four lower-case hex digits.
void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    // QString stores UTF-16 code units, read here one by one; a surrogate pair spans two units.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            // Printable ASCII other than the quote and the backslash is copied as it is.
            if (u >= 0x20 && u != '"' && u != '\\') {
                out.append(char(u));
                continue;
            }
            out.append('\\');
            switch (u) {
            case '"': out.append('"'); break;
            case '\\': out.append('\\'); break;
            case 0x08: out.append('b'); break;
            case 0x0c: out.append('f'); break;
            case 0x0a: out.append('n'); break;
            case 0x0d: out.append('r'); break;
            case 0x09: out.append('t'); break;
            default:
                out.append("u00").append(hex[u >> 4]).append(hex[u & 0xf]);
            }
        } else if (u < 0x800) {
            // Two-byte UTF-8. For example, U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
            out.append(char(0xc0 | (u >> 6))).append(char(0x80 | (u & 0x3f)));
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            out.append(char(0xf0 | (c >> 18)))
                .append(char(0x80 | ((c >> 12) & 0x3f)))
                .append(char(0x80 | ((c >> 6) & 0x3f)))
                .append(char(0x80 | (c & 0x3f)));
        } else if (QChar::isSurrogate(u)) {
            out.append("\\u")
                .append(hex[(u >> 12) & 0xf])
                .append(hex[(u >> 8) & 0xf])
                .append(hex[(u >> 4) & 0xf])
                .append(hex[u & 0xf]);
        } else {
            // Every other BMP character takes three bytes.
            out.append(char(0xe0 | (u >> 12))).append(char(0x80 | ((u >> 6) & 0x3f))).append(char(0x80 | (u & 0x3f)));
        }
    }
    out.append('"');
}

} // namespace

QByteArray RecognizeCommand::resultToJsonLine(const RecognitionResult &result)
{
    // Keys in the order QJsonObject keeps them: sorted.
    static const QList<QPair<QString, int>> fields = [] {
        QList<QPair<QString, int>> keyed;
        for (int i = 0; i < kRecognizedFieldCount; ++i)
            keyed.append({recognizedFieldKey(RecognizedFieldId(i)), i});
        std::sort(keyed.begin(), keyed.end());
        return keyed;
    }();
    QByteArray out;
    out.reserve(1024);
    out.append("{\"fields\":{");
    bool firstField = true;
    for (const auto &[key, id] : fields) {
        const RecognizedField &f = result.field(RecognizedFieldId(id));
        if (!firstField)
            out.append(',');
        firstField = false;
        appendJsonString(out, key);
        // Inside each field, "candidates" comes before "text", and at the top level "fields" comes
        // before "normalized". This is the same sorted order QJsonObject uses.
        out.append(":{\"candidates\":[");
        for (qsizetype c = 0; c < f.candidates.size(); ++c) {
            if (c > 0)
                out.append(',');
            appendJsonString(out, f.candidates.at(c));
        }
        out.append("],\"text\":");
        appendJsonString(out, f.text);
        out.append('}');
    }
    out.append("},\"normalized\":");
    appendJsonString(out, result.normalizedText);
    out.append('}');
    return out;
}

// On failure the returned object is the error record from recognizeLine, and *ok is false.
QJsonObject RecognizeCommand::recognizeRecord(const QByteArray &line, bool *ok) const
{
    QJsonObject error;
    const std::optional<RecognitionResult> result = recognizeLine(line, &error);
    *ok = result.has_value();
    return result ? resultToJson(*result) : error;
}

std::optional<RecognitionResult> RecognizeCommand::recognizeLine(const QByteArray &line, QJsonObject *errorObject) const
{
    // Fills *errorObject with a one-key {"error": why} object and gives an empty result, for early
    // returns.
    auto error = [errorObject](const QString &why) {
        *errorObject = QJsonObject{{QStringLiteral("error"), why}};
        return std::nullopt;
    };

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    // Text that does not parse as JSON is reported with Qt's own parse error text.
    if (parseError.error != QJsonParseError::NoError)
        return error(QStringLiteral("not JSON: %1").arg(parseError.errorString()));
    if (!doc.isObject())
        return error(QStringLiteral("not a JSON object"));
    const QJsonObject in = doc.object();

    const QJsonValue text = in.value(QStringLiteral("text"));
    // A missing "text" and a "text" of the wrong type get different messages.
    if (!text.isString())
        return error(text.isUndefined() ? QStringLiteral("missing \"text\"") : QStringLiteral("\"text\" is not a string"));

    ExtractionOptions options;
    const QJsonValue source = in.value(QStringLiteral("source"));
    // For each optional key, JSON null counts the same as leaving the key out, and the
    // ExtractionOptions default is kept.
    if (!source.isUndefined() && !source.isNull()) {
        // "source" must be one of the recognition source captions exactly; the error lists them
        // all.
        if (!source.isString() || !recognitionSourceCaptions().contains(source.toString()))
            return error(QStringLiteral("\"source\" must be one of %1")
                             .arg(recognitionSourceCaptions().join(QStringLiteral(", "))));
        options.source = source.toString();
    }
    const QJsonValue contain = in.value(QStringLiteral("containProvinceCity"));
    if (!contain.isUndefined() && !contain.isNull()) {
        if (!contain.isBool())
            return error(QStringLiteral("\"containProvinceCity\" is not true or false"));
        options.containProvinceCity = contain.toBool();
    }
    const QJsonValue previous = in.value(QStringLiteral("previousName"));
    if (!previous.isUndefined() && !previous.isNull()) {
        if (!previous.isString())
            return error(QStringLiteral("\"previousName\" is not a string"));
        options.previousName = previous.toString();
    }

    return m_recognizer.recognize(AddressRecognizer::withMemoLineBreaks(text.toString()), m_replacements, options);
}

int RecognizeCommand::runJsonLines(QTextStream &in, QTextStream &out) const
{
    int failed = 0;
    int lineNumber = 0;
    QString line;
    // Every input line is counted, blank ones too, so the "line" in an error matches the line's
    // position in the input.
    while (in.readLineInto(&line)) {
        ++lineNumber;
        // Blank lines produce no output line at all.
        if (line.trimmed().isEmpty())
            continue;
        QJsonObject record;
        const std::optional<RecognitionResult> result = recognizeLine(line.toUtf8(), &record);
        if (result) {
            // A success is written with the hand-built line. An error record gets its "line" added
            // and goes through QJsonDocument.
            out << resultToJsonLine(*result) << '\n';
        } else {
            ++failed;
            record.insert(QStringLiteral("line"), lineNumber);
            out << QJsonDocument(record).toJson(QJsonDocument::Compact) << '\n';
        }
        // Each result as it is ready: a caller may feed texts one by one.
        out.flush();
    }
    // The number of request lines that failed; blank lines are not counted.
    return failed;
}

} // namespace kdd::cli
