// The start-up peer of the application: a bare Qt Widgets program that maps one empty window
// titled "BareWindow" and runs until it is told to quit.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("BareWindow");
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
