#include "RecognizeCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace kdd::cli {

RecognizeCommand::RecognizeCommand(QList<ReplacementPair> replacements)
    : m_replacements(std::move(replacements))
{
}

void RecognizeCommand::printTexts(const QStringList &texts, const ExtractionOptions &options,
                                  QTextStream &out) const
{
    bool first = true;
    for (const QString &text : texts) {
        if (!first)
            out << '\n';
        first = false;
        const RecognitionResult r = m_recognizer.recognize(AddressRecognizer::withMemoLineBreaks(text),
                                                           m_replacements, options);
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
        fields.insert(recognizedFieldKey(id),
                      QJsonObject{{QStringLiteral("text"), f.text},
                                  {QStringLiteral("candidates"), QJsonArray::fromStringList(f.candidates)}});
    }
    return QJsonObject{{QStringLiteral("normalized"), result.normalizedText}, {QStringLiteral("fields"), fields}};
}

QJsonObject RecognizeCommand::recognizeRecord(const QByteArray &line, bool *ok) const
{
    *ok = false;
    auto error = [](const QString &why) { return QJsonObject{{QStringLiteral("error"), why}}; };

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return error(QStringLiteral("not JSON: %1").arg(parseError.errorString()));
    if (!doc.isObject())
        return error(QStringLiteral("not a JSON object"));
    const QJsonObject in = doc.object();

    const QJsonValue text = in.value(QStringLiteral("text"));
    if (!text.isString())
        return error(text.isUndefined() ? QStringLiteral("missing \"text\"") : QStringLiteral("\"text\" is not a string"));

    ExtractionOptions options;
    const QJsonValue source = in.value(QStringLiteral("source"));
    if (!source.isUndefined() && !source.isNull()) {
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

    *ok = true;
    return resultToJson(m_recognizer.recognize(AddressRecognizer::withMemoLineBreaks(text.toString()),
                                               m_replacements, options));
}

int RecognizeCommand::runJsonLines(QTextStream &in, QTextStream &out) const
{
    int failed = 0;
    int lineNumber = 0;
    QString line;
    while (in.readLineInto(&line)) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        bool ok = false;
        QJsonObject record = recognizeRecord(line.toUtf8(), &ok);
        if (!ok) {
            ++failed;
            record.insert(QStringLiteral("line"), lineNumber);
        }
        out << QJsonDocument(record).toJson(QJsonDocument::Compact) << '\n';
        out.flush();
    }
    return failed;
}

} // namespace kdd::cli
