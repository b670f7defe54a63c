#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace kdd::ui {

// Keeps what the user types or pastes into a memo within a number of GBK
// bytes: an edit that would go over the limit is undone. Texts the program
// puts in through setText are taken whole, as the address messages and
// the chosen remark values must be.
class GbkLimitedMemo : public QObject
{
    Q_OBJECT

public:
    GbkLimitedMemo(QPlainTextEdit *memo, int maxBytes);

    void setText(const QString &text);
    int maxBytes() const { return m_maxBytes; }

private:
    void textChanged();

    QPlainTextEdit *m_memo;
    int m_maxBytes;
    QString m_accepted;
    bool m_programSets = false;
};

} // namespace kdd::ui
