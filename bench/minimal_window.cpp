// The start-up yardstick: an ordinary Qt Widgets window of the window program's size with the
// same kinds of widgets (a tool bar of buttons, a picture, a vertical slider with its labels, a
// status bar of panels and a hidden gauge) and none of its work: no landscape and no pass, the
// picture a plain image. scripts/startup-time.sh sets the window program's time to its last
// change on the screen beside this window's.

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QFrame* Panel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(632, 452);
    auto* rows = new QVBoxLayout(&window);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    QFrame* tools = Panel(&window);
    auto* toolRow = new QHBoxLayout(tools);
    for (const char* caption :
         {"N", "O", "S", "P", "C", "1", "2", "3", "4", "5", "6", "7", "8", "O", "F", "R", "?"}) {
        auto* button = new QToolButton(tools);
        button->setText(QLatin1String(caption));
        button->setCheckable(true);
        toolRow->addWidget(button);
    }
    rows->addWidget(tools);

    auto* middle = new QHBoxLayout;
    auto* picture = new QLabel(&window);
    QImage blank(560, 360, QImage::Format_RGB32);
    blank.fill(Qt::lightGray);
    picture->setPixmap(QPixmap::fromImage(blank));
    middle->addWidget(picture, 1);
    QFrame* seaLevel = Panel(&window);
    auto* seaColumn = new QVBoxLayout(seaLevel);
    seaColumn->addWidget(new QLabel(QStringLiteral("Sea Lvl"), seaLevel));
    auto* slider = new QSlider(Qt::Vertical, seaLevel);
    slider->setRange(0, 5000);
    seaColumn->addWidget(slider, 1);
    seaColumn->addWidget(new QLabel(QStringLiteral("100"), seaLevel));
    middle->addWidget(seaLevel);
    rows->addLayout(middle, 1);

    QFrame* status = Panel(&window);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->addWidget(new QLabel(QStringLiteral("Plys: 7"), status));
    statusRow->addWidget(new QLabel(QStringLiteral("Outlined"), status));
    auto* gauge = new QProgressBar(status);
    gauge->hide();
    statusRow->addWidget(gauge);
    statusRow->addWidget(new QLabel(status), 1);
    rows->addWidget(status);

    window.show();
    return QApplication::exec();
}
