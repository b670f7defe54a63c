#pragma once

#include <QObject>
#include <QSpinBox>

#include <optional>

namespace kdd::ui {

// A whole-number box of design mode that shows what is stored even when it
// lies outside the range a user may type: a print position with a fraction
// (stored by another program or a package) shows with one decimal and keeps
// its exact value until the user changes the box, and a value outside the
// typing range widens the range for as long as it is shown. Showing a value
// therefore never changes it, so merely leaving or clicking a box stores
// nothing new.
//
// A number typed outside the typing range is kept as typed (not cut to its
// first digits) so that the window can refuse it with a message naming the
// range and put back what it showed; the arrows stay within the range.
class DesignSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit DesignSpinBox(QWidget *parent = nullptr);

    // The range a user types in (the box starts with it).
    void setTypingRange(int minimum, int maximum);
    int typingMinimum() const { return m_typingMin; }
    int typingMaximum() const { return m_typingMax; }

    // Shows value as it is (see above).
    void showValue(double value);
    // The exact value shown: the fraction read, or the whole number typed.
    double exactValue() const;
    bool showsFraction() const { return m_exact.has_value(); }
    // Nothing typed in the box (a half-typed value is never used).
    bool isBlank() const;
    // The box holds a number outside the typing range other than the one
    // shown by the program.
    bool typedOutsideRange() const;
    // Shows again the value last shown by the program (or kept).
    void revert();
    // The value in the box becomes the one revert() goes back to (after it
    // was stored).
    void keepShown();

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    QString exactText() const;

    int m_typingMin = 0;
    int m_typingMax = 99;
    std::optional<double> m_exact;   // a fraction as read
    int m_exactWhole = 0;            // value() while the fraction shows
    double m_shown = 0;              // what revert() shows
};

// Lets through only digits, the backspace and "." (and keys that type
// nothing: arrows, Tab, Enter); every other typed key is swallowed.
class DigitKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kdd::ui
