#pragma once

#include <QComboBox>

namespace kdd::ui {

// A drop-down that tells when its list closes again, whether or not an
// item was picked (the code list window unticks "添加新列表名称" then).
class CloseUpComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void hidePopup() override;

signals:
    void closedUp();
};

} // namespace kdd::ui
