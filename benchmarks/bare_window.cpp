// The yardstick of the start-up benchmark: the least a Qt Widgets program shows, a
// frameless window of the program's size with one label, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(632, 453);
    QLabel label(QStringLiteral("Нормодок"), &window);
    label.move(20, 20);
    window.show();
    return QApplication::exec();
}
