// Hot pictures show when the mouse is over a button (QIcon::Active of an auto-raised button).
#include "explorer/TToolBarOptions.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace zel {

TToolBarOptions::TToolBarOptions(QToolBar* toolbar, QFrame* coolBar, QMenu* viewMenu,
                                 const QList<QPixmap>& cold, const QList<QPixmap>& hot)
    : tb_(toolbar), cb_(coolBar), cold_(cold), hot_(hot) {
    menu = new QMenu(QStringLiteral("Toolbar"), viewMenu);
    menu->setObjectName(QStringLiteral("mnuToolbar"));
    mnuShowTb = menu->addAction(QStringLiteral("Show Toolbar"));
    mnuShowTb->setObjectName(QStringLiteral("mnuShowTb"));
    mnuShowTb->setCheckable(true);
    mnuShowTb->setChecked(!cb_->isHidden());
    showText = menu->addAction(QStringLiteral("Show Text Labels"));
    showText->setCheckable(true);
    showText->setChecked(tb_->toolButtonStyle() == Qt::ToolButtonTextUnderIcon);
    alwaysColored = menu->addAction(QStringLiteral("Always Colored"));
    alwaysColored->setCheckable(true);
    alwaysColored->setChecked(false);
    QAction* first = viewMenu->actions().value(0);
    viewMenu->insertMenu(first, menu);
    QObject::connect(mnuShowTb, &QAction::triggered, menu, [this] { showToolbarClick(); });
    QObject::connect(showText, &QAction::triggered, menu, [this] { showTextClick(); });
    QObject::connect(alwaysColored, &QAction::triggered, menu, [this] { alwaysColoredClick(); });
    applyPictures();
}

void TToolBarOptions::showToolbarClick() {
    cb_->setVisible(mnuShowTb->isChecked());
}

void TToolBarOptions::showTextClick() {
    bool on = showText->isChecked();
    tb_->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    QApplication::processEvents();
    // The buttons' height first (54 x 40 with captions, automatic without), then the bars'
    // height from it. The toolbar's own layout is asked afresh: while the window is not yet
    // shown (a restart applying the stored option) it would still answer the old height.
    for (QAction* a : tb_->actions())
        if (auto* b = qobject_cast<QToolButton*>(tb_->widgetForAction(a)))
            b->setMinimumSize(on ? QSize(54, 40) : QSize(0, 0));
    tb_->setMinimumHeight(0);
    tb_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (QLayout* layout = tb_->layout()) layout->invalidate();
    int h = tb_->sizeHint().height();
    tb_->setFixedHeight(h);
    cb_->setFixedHeight(h + cb_->contentsMargins().top() + cb_->contentsMargins().bottom());
}

void TToolBarOptions::alwaysColoredClick() {
    applyPictures();
}

void TToolBarOptions::applyPictures() {
    bool colored = alwaysColored->isChecked();
    for (QAction* a : tb_->actions()) {
        bool ok = false;
        int index = a->property("zelPicture").toInt(&ok);
        if (!ok || index < 0 || index >= cold_.size() || index >= hot_.size()) continue;
        QIcon icon;
        icon.addPixmap(colored ? hot_[index] : cold_[index], QIcon::Normal);
        icon.addPixmap(hot_[index], QIcon::Active);
        a->setIcon(icon);
    }
}

}  // namespace zel
