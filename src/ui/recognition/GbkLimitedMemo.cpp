#include "ui/recognition/GbkLimitedMemo.h"

#include "core/util/TextUtils.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace kdd::ui {

GbkLimitedMemo::GbkLimitedMemo(QPlainTextEdit *memo, int maxBytes)
    : QObject(memo)
    , m_memo(memo)
    , m_maxBytes(maxBytes)
    , m_accepted(memo->toPlainText())
{
    connect(memo, &QPlainTextEdit::textChanged, this, &GbkLimitedMemo::textChanged);
}

void GbkLimitedMemo::setText(const QString &text)
{
    m_programSets = true;
    m_memo->setPlainText(text);
    m_programSets = false;
    m_accepted = m_memo->toPlainText();
}

void GbkLimitedMemo::textChanged()
{
    const QString now = m_memo->toPlainText();
    // A program-set text may be longer; the user may still shorten it.
    // Lengths are bytes: a selection replaced by fewer but wider characters
    // (Chinese over ASCII) is longer, not shorter.
    const int bytes = gbkLength(now);
    if (m_programSets || bytes <= m_maxBytes || bytes <= gbkLength(m_accepted)) {
        m_accepted = now;
        return;
    }
    const int caret = m_memo->textCursor().position() - int(now.size() - m_accepted.size());
    const QSignalBlocker block(m_memo);
    m_memo->setPlainText(m_accepted);
    QTextCursor c = m_memo->textCursor();
    c.setPosition(qBound(0, caret, int(m_accepted.size())));
    m_memo->setTextCursor(c);
}

} // namespace kdd::ui
