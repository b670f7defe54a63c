#pragma once

#include "core/printing/JobPreview.h"
#include "core/printing/PrinterPage.h"

#include <QImage>
#include <QPixmap>
#include <QList>
#include <QWidget>

#include <optional>

namespace kdd::ui {

// One previewed page at true scale: the printer's sheet, the form's picture
// over the paper size of the template (as light as the strength asks), the
// printable area, and the texts where the printer puts their ink, clipped to
// the printable area as the printer clips them.
class PreviewSheet : public QWidget
{
    Q_OBJECT

public:
    // Screen pixels around the sheet.
    static constexpr int kMargin = 16;

    explicit PreviewSheet(QWidget *parent = nullptr);

    // The printer's sheet, the form's paper size (0.1 mm; none: unknown) and
    // its picture.
    void setSheet(const PrinterPage &page, std::optional<QSize> paper, const QImage &picture);
    void setTexts(const QList<PreviewText> &texts);
    // Screen pixels per millimetre (true scale times the zoom).
    void setScale(double pixelsPerMm);
    double scale() const { return m_pixelsPerMm; }
    // 0: texts only; 100: the picture as it is.
    void setPictureStrength(int percent);
    int pictureStrength() const { return m_strength; }

    // What is drawn, in millimetres: the sheet (the larger of the printer's
    // page and the form) and the texts.
    QSizeF sheetMm() const;
    const QList<PreviewText> &texts() const { return m_texts; }
    // A point of the paper (0.1 mm) in this widget's pixels, and back.
    QPointF toWidget(PaperPoint at) const;
    PaperPoint toPaper(QPointF widgetPoint) const;
    // The box text i covers on screen.
    QRectF textRect(int i) const;
    // How many texts reach outside the printable area (the printer cuts them).
    int textsOutsidePrintableArea() const;
    // Whether the picture is drawn at all.
    bool showsPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Texts are laid out as the printer lays them out: the font at the
    // printer's resolution, unhinted (design advances), drawn scaled down
    // to the screen. A font sized for the screen instead gets the screen's
    // hinted advances, a few percent narrower at small pixel sizes.
    QFont layoutFont(const PrintFont &font) const;
    // Screen pixels per laid-out pixel.
    double layoutScale() const;
    int layoutDpi() const;
    QRectF paperRect(double left, double top, double width, double height) const;
    QRectF printableRect() const;

    PrinterPage m_page;
    std::optional<QSize> m_paper;
    QImage m_picture;
    QPixmap m_scaledPicture;   // the picture at the current scale
    QList<PreviewText> m_texts;
    double m_pixelsPerMm = 4;
    int m_strength = 60;
};

} // namespace kdd::ui
