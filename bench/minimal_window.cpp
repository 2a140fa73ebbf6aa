// The smallest Qt Widgets program of ours: an empty window that quits as soon as it has been
// painted once. scripts/startup-time.sh sets the window program's time to its first finished
// picture beside this program's time to its first window; the difference is what our start-up
// adds to Qt's own.

#include <QApplication>
#include <QWidget>

namespace {

class EmptyWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        // Quit from the event loop, after this paint has reached the window.
        if (!painted_) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        painted_ = true;
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
