// zel_bare_window: the floor the start-up benchmark measures the explorer against. A plain Qt main
// window with what the explorer's first window has at its simplest (a menu bar, a status bar and a
// splitter holding a tree view and a list view), the explorer's first-start size, centred, shown
// at once. It loads no settings, registry or pictures and stays open until it is killed.
#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>

namespace {

// The explorer's main window opens at this size when no stored size exists.
constexpr int kWidth = 689;
constexpr int kHeight = 480;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    for (const char* title : {"&File", "&Edit", "&View", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    auto* splitter = new QSplitter(Qt::Horizontal, &window);
    splitter->addWidget(new QTreeView(splitter));
    splitter->addWidget(new QListView(splitter));
    window.setCentralWidget(splitter);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    window.show();
    return QApplication::exec();
}
