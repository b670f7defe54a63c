#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

class Database;

// "批填列": one column of a batch list rewritten from up to three parts, each
// a fixed text or another column ("@" + its name), joined in order. Rows in
// which a referenced column is empty get no value at all, so a target such
// as "光盘数:" + @件数 + "个" stays empty where the pieces are unknown.
class ColumnRewrite
{
public:
    struct Request
    {
        QString group;    // the group box: "全部列表" rewrites every list
        QString target;   // "@" + column name
        QString part1, part2, part3;
    };

    enum class Check {
        NoTarget,     // "请选择要批量改写列~"
        AskToEmpty,   // all three parts empty: the column would be emptied
        Ready,
    };

    explicit ColumnRewrite(Database &db) : m_db(db) {}

    // The column a target item names: every "@" removed, trimmed.
    static QString targetColumn(const QString &target);
    static Check check(const Request &request);
    // The confirmation asked before a column is emptied.
    static QString emptyQuestion(const QString &column);
    // The result line after a rewrite.
    static QString resultText(int changed, const QString &column);

    // "@" + every column but ID, for the target and part lists.
    QStringList columnItems();

    // Rewrites the column in the group's rows and returns how many changed.
    // Throws DbError (its text is shown as it is) for a target or a
    // referenced column the list does not have.
    int apply(const Request &request);

private:
    Database &m_db;
};

} // namespace kdd
