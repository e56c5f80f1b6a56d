// The least a Qt 6 widgets program does to show one window: the measure that
// compare_first_window.sh holds Quillary's first window against. A plain widget of the
// splash's size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(602, 344);
    window.show();
    return app.exec();
}
