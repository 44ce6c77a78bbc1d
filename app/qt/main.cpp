// Entry point of zelConfig. A plain window stands in until the explorer arrives.
#include <QApplication>
#include <QLabel>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "zelConfig needs a graphical display: set DISPLAY or run it under xvfb-run.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEL Session Manager"));
    QLabel window(QStringLiteral("ZEL Session Manager"));
    window.setWindowTitle(QStringLiteral("ZEL Session Manager"));
    window.resize(480, 240);
    window.show();
    return app.exec();
}
