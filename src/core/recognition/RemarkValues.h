#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

class Database;

// The values the recognition window offers for its remark, one list per
// tab, and the 附注内容 code list it adds remarks to.
class RemarkValues
{
public:
    enum class List { BaseData, HistoryGoods, HistoryRemarks };
    enum class SaveResult { Exists, Added, NotAdded };

    // How many values a list shows at most.
    static constexpr int kListLimit = 200;
    static inline const QString kListName = QStringLiteral("附注内容");

    explicit RemarkValues(Database &db) : m_db(db) {}

    // Distinct non-empty values of the list. Throws DbError.
    QStringList load(List list);
    // Adds the remark to 附注内容 (for all templates) unless one of the
    // remark, goods or 附注内容 lists already holds it. Throws DbError.
    SaveResult save(const QString &remark);

private:
    Database &m_db;
};

// What the goods field receives from a remark: its non-empty lines joined
// with the printed line-break marker "##".
QString remarkAsGoods(const QString &remark);

// The input box's text after pasting the clipboard: the clipboard text, or
// the message that replaces a text shorter than 20 or longer than 2048 GBK
// bytes.
QString recognitionInputFromClipboard(const QString &clipboardText);
inline const QString kClipboardEmptyMessage = QStringLiteral("剪切板中没有复制地址内容~");
inline const QString kClipboardTooLongMessage = QStringLiteral("剪切板数据过长，砚舟处理不了！");

// A clipboard text made fit for the name box: line breaks removed, trimmed.
QString cleanedNameText(const QString &clipboardText);

} // namespace kdd
