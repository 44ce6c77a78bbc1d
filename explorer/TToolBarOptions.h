#pragma once
// The "Toolbar" submenu of the explorer's View menu and what it applies: show the cool bar,
// show the buttons' text labels, always use the coloured pictures. Owned by the explorer.
#include <QList>
#include <QPixmap>

class QAction;
class QFrame;
class QMenu;
class QToolBar;

namespace zel {

class TToolBarOptions {
  public:
    // Inserts the submenu as the first item of viewMenu. cold/hot: the toolbar's pictures
    // by picture index, as they are now.
    TToolBarOptions(QToolBar* toolbar, QFrame* coolBar, QMenu* viewMenu, const QList<QPixmap>& cold,
                    const QList<QPixmap>& hot);

    QMenu* menu = nullptr;
    QAction* mnuShowTb = nullptr;
    QAction* showText = nullptr;
    QAction* alwaysColored = nullptr;

    void showToolbarClick();
    void showTextClick();
    void alwaysColoredClick();
    // Gives every toolbar button its picture (cold or hot as normal picture, hot when hovered).
    void applyPictures();

  private:
    QToolBar* tb_;
    QFrame* cb_;
    QList<QPixmap> cold_;
    QList<QPixmap> hot_;
};

}  // namespace zel
