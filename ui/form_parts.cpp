#include "ui/form_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace ui {

QFont FormFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixelHeight);
    return font;
}

QSize ClientSizeWithin(QSize outer) {
    constexpr int frame = 4, caption = 20;
    return outer - QSize(2 * frame, 2 * frame + caption);
}

QLabel* FormLabel(QWidget& parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment alignment, LabelLines lines) {
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(lines == LabelLines::WordWrapped);
    QRect place = geometry;
    const int missing =
        lines == LabelLines::AsWritten ? label->sizeHint().width() - place.width() : 0;
    if (missing > 0) {
        // A centred label grows on both sides, so its text stays centred on the place it was given.
        if (alignment.testFlag(Qt::AlignHCenter)) place.moveLeft(place.left() - (missing + 1) / 2);
        place.setWidth(place.width() + missing);
    }
    label->setGeometry(place);
    return label;
}

namespace {

// The style looks its OK icon up in the desktop's icon theme, reading the theme's folders, which
// takes longer than the main window's first picture; the button fetches it when it is first shown,
// so the windows made hidden at start-up cost nothing for it.
class OkButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void showEvent(QShowEvent* event) override {
        if (icon().isNull()) setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        QPushButton::showEvent(event);
    }
};

}  // namespace

QPushButton* OkBitBtn(QWidget& parent, const QString& name, QPoint topLeft) {
    auto* button = new OkButton(QPushButton::tr("OK"), &parent);
    button->setObjectName(name);
    button->setGeometry(topLeft.x(), topLeft.y(), 89, 33);
    button->setDefault(true);
    return button;
}

}  // namespace ui
