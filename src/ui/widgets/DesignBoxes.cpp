/*
 * Implements a spin box that shows a stored value exactly, even when it has a fraction or lies
 * outside the range a user may type, and a key filter that lets only digits and a point through.
 * The box's own range is widened to ±999999 so typed text is never clamped. The narrower typing
 * range lives in m_typingMin and m_typingMax and is enforced only by stepBy, stepEnabled and
 * typedOutsideRange. A fraction is held in m_exact beside its floor m_exactWhole, and
 * textFromValue, valueFromText and validate all recognise that pair's one-decimal text. Any user
 * edit or step drops the fraction, and m_shown records what revert() restores.
 */
#include "DesignBoxes.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace kdd::ui {

namespace {
// What a box accepts while typing: any number of up to six digits.
constexpr int kTypedLimit = 999999;
} // namespace

DesignSpinBox::DesignSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setTypingRange(0, 99);
    // Any edit by the user makes the box a whole number again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_exact.reset(); });
}

void DesignSpinBox::setTypingRange(int minimum, int maximum)
{
    m_typingMin = minimum;
    m_typingMax = maximum;
    // The spin box's own range is widened so a number typed outside the typing range stays as
    // typed instead of being clamped; only a value already outside the new typing range is pulled
    // in.
    setRange(-kTypedLimit, kTypedLimit);
    if (value() < minimum || value() > maximum)
        setValue(qBound(minimum, value(), maximum));
    m_shown = value();
}

void DesignSpinBox::showValue(double shown)
{
    if (!std::isfinite(shown))
        shown = m_typingMin;
    shown = qBound(double(-kTypedLimit), shown, double(kTypedLimit));
    m_shown = shown;
    // Floor, not truncation: 123.4 gives 123, and -2.5 gives -3, so the text reads -2.5 while
    // value() is -3.
    const int whole = int(std::floor(shown));
    const bool fraction = shown != double(whole);
    if (fraction) {
        m_exact = shown;
        m_exactWhole = whole;
    } else {
        m_exact.reset();
    }
    setValue(whole);
    // The same whole number as before does not refresh the text by itself.
    lineEdit()->setText(textFromValue(value()));
}

double DesignSpinBox::exactValue() const
{
    // The fraction counts only while value() still equals its floor; once the box holds another
    // whole number, that number is returned.
    if (m_exact && value() == m_exactWhole)
        return *m_exact;
    return value();
}

bool DesignSpinBox::isBlank() const
{
    return lineEdit()->text().trimmed().isEmpty();
}

bool DesignSpinBox::typedOutsideRange() const
{
    const double v = exactValue();
    // With typing range 0..99, showValue(150) is not reported, because it equals m_shown, but a
    // typed 200 is.
    return (v < m_typingMin || v > m_typingMax) && v != m_shown;
}

void DesignSpinBox::revert()
{
    showValue(m_shown);
}

void DesignSpinBox::keepShown()
{
    m_shown = exactValue();
}

QString DesignSpinBox::exactText() const
{
    return QString::number(*m_exact, 'f', 1);
}

QString DesignSpinBox::textFromValue(int value) const
{
    if (m_exact && value == m_exactWhole)
        return exactText();
    return QSpinBox::textFromValue(value);
}

int DesignSpinBox::valueFromText(const QString &text) const
{
    if (m_exact && text == exactText())
        return m_exactWhole;
    return QSpinBox::valueFromText(text);
}

QValidator::State DesignSpinBox::validate(QString &input, int &pos) const
{
    if (m_exact && input == exactText())
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

void DesignSpinBox::stepBy(int steps)
{
    if (m_exact) {
        // Up from 123.4 is 124, down is 123: the next whole number.
        const double exact = *m_exact;
        m_exact.reset();
        // From 123.4, two steps up give ceil 124 + 2 - 1 = 125, and one step down gives floor 123
        // - 1 + 1 = 123; singleStep is not applied on this path.
        setValue(steps > 0 ? int(std::ceil(exact)) + steps - 1 : int(std::floor(exact)) + steps + 1);
        lineEdit()->setText(textFromValue(value()));
        return;
    }
    // Within the typing range; a value shown outside it steps back in.
    const int from = value();
    int to = from + steps * singleStep();
    if (steps > 0 && to > m_typingMax)
        to = qMax(from, m_typingMax);
    if (steps < 0 && to < m_typingMin)
        to = qMin(from, m_typingMin);
    setValue(to);
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled DesignSpinBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < m_typingMax)
        enabled |= StepUpEnabled;
    if (value() > m_typingMin)
        enabled |= StepDownEnabled;
    return enabled;
}

bool DigitKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Keys that type nothing or more than one character, and Backspace, pass; returning false lets
    // the event go on to the watched widget.
    if (text.size() != 1 || key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Control)
        return false;   // Tab, Enter, Escape and the like
    // Only ASCII digits pass; other Unicode digits and '-' fall through to be swallowed.
    if (c.isDigit() && c.unicode() < 128)
        return false;
    if (c == QLatin1Char('.'))
        return false;
    return true;
}

} // namespace kdd::ui
