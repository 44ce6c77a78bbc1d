// The clips come from the image library: the three of the maker by their names, and for the
// shell's standard clips (find, copy, recycle, delete) small clips of our own that the library
// build adds beside them. A clip plays once per position change, so a quick operation shows a
// short movement and a slow one a pause between movements.
#include "forms/TfrmZelProgress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/ImageLibrary.h"

namespace zel {

namespace {

struct KindInfo {
    const char* caption;
    const char* label;   // nullptr: the label keeps its text
    const char* prefix;  // nullptr: no counted text
    const char* clip;    // nullptr: no animation
};

// Kinds 1 to 8 show the shell's standard clips, 9 to 15 the maker's clips.
constexpr KindInfo kKinds[] = {
    {"", nullptr, nullptr, nullptr},
    {"Find", "Finding Folder", nullptr, "AVI_FIND_FOLDER"},
    {"Find", "Finding File", nullptr, "AVI_FIND_FILE"},
    {"Find", "Finding Computer", nullptr, "AVI_FIND_COMPUTER"},
    {"Copy", nullptr, "Copying file ", "AVI_COPY_FILES"},
    {"Copy", nullptr, "Copying file ", "AVI_COPY_FILE"},
    {"Recycle", "Recycling File(s)", nullptr, "AVI_RECYCLE_FILE"},
    {"Empty", "Emptying Recycle Bin", nullptr, "AVI_EMPTY_RECYCLE"},
    {"Delete", nullptr, "Deleting file ", "AVI_DELETE_FILE"},
    {"Print", nullptr, "Printing page ", "AVI_PRINT_PROGRESS"},
    {"Copying...", nullptr, "Copying file ", "AVI_COPY_TO_NSK"},
    {"Copying...", nullptr, "Copying file ", "AVI_COPY_FROM_NSK"},
    {"Copying...", nullptr, "Copying page ", "AVI_COPY_FROM_NSK"},
    {"Retrieving...", nullptr, "Retrieving page ", "AVI_COPY_FROM_NSK"},
    {"Retrieving IDs...", nullptr, nullptr, "AVI_COPY_FROM_NSK"},
    {"Retrieving...", nullptr, "Retrieving Threat Board information ", "AVI_COPY_FROM_NSK"},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

}  // namespace

TfrmZelProgress::TfrmZelProgress(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmZelProgress"));
    // Dialog border without border icons: no close, minimize or context-help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(322, 136);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 8);
    layout->setSpacing(4);
    ani = new QLabel(this);
    ani->setObjectName(QStringLiteral("ani"));
    ani->setFixedHeight(60);
    ani->setAlignment(Qt::AlignCenter);
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    pgbProgress = new QProgressBar(this);
    pgbProgress->setObjectName(QStringLiteral("pgbProgress"));
    pgbProgress->setRange(0, 0);
    pgbProgress->setTextVisible(false);
    pgbProgress->setFixedHeight(16);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblProgress, 1);
    bottom->addWidget(cmdCancel);
    layout->addWidget(ani);
    layout->addWidget(lblDetail);
    layout->addWidget(pgbProgress);
    layout->addLayout(bottom);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmZelProgress::cmdCancelClick);

    FormCreate();
    setKind(0);
}

TfrmZelProgress::~TfrmZelProgress() {
    releaseClip();
}

void TfrmZelProgress::FormCreate() {
    cancelled_ = false;
}

QString TfrmZelProgress::clipName(int kind) {
    if (kind < 0 || kind >= kKindCount || !kKinds[kind].clip) return {};
    return QString::fromLatin1(kKinds[kind].clip);
}

void TfrmZelProgress::setKind(int kind) {
    pgbProgress->setRange(0, 0);
    pgbProgress->setValue(0);
    pgbProgress->setVisible(true);
    counted_ = false;
    if (kind < 0 || kind >= kKindCount) return;
    const KindInfo& k = kKinds[kind];
    setWindowTitle(QString::fromLatin1(k.caption));
    if (k.label) lblProgress->setText(QString::fromLatin1(k.label));
    counted_ = k.prefix != nullptr;
    counterPrefix_ = counted_ ? QString::fromLatin1(k.prefix) : QString();
    if (kind == 14) pgbProgress->setVisible(false);
    attachClip(clipName(kind));
}

// A missing clip or library leaves the strip empty; attaching never fails visibly.
void TfrmZelProgress::attachClip(const QString& name) {
    releaseClip();
    if (name.isEmpty()) return;
    movie_ = ImageLibrary::instance().animation(name, this);
    if (!movie_) return;
    // One pass per start: the clip stops on its last frame instead of looping.
    connect(movie_, &QMovie::frameChanged, this, [this](int frame) {
        if (movie_ && frame >= movie_->frameCount() - 1) movie_->setPaused(true);
    });
    movie_->jumpToFrame(0);
    ani->setMovie(movie_);
}

void TfrmZelProgress::releaseClip() {
    if (!movie_) return;
    movie_->stop();
    ani->setMovie(nullptr);
    ani->clear();
    delete movie_;
    movie_ = nullptr;
}

bool TfrmZelProgress::animationPlaying() const {
    return movie_ && movie_->state() == QMovie::Running;
}

void TfrmZelProgress::stopAnimation() {
    if (movie_) movie_->stop();
}

void TfrmZelProgress::setMin(int value) {
    pgbProgress->setMinimum(value);
}

void TfrmZelProgress::setMax(int value) {
    pgbProgress->setMaximum(value);
}

void TfrmZelProgress::setPosition(int value) {
    if (counted_)
        lblProgress->setText(counterPrefix_ + QString::number(value) + QStringLiteral(" of ") +
                             QString::number(pgbProgress->maximum()));
    pgbProgress->setValue(value);
    if (movie_ && !animationPlaying()) {
        movie_->stop();  // a paused clip starts again from its first frame
        movie_->start();
    }
}

// A position below the range (a bar that was never moved inside it) counts as the minimum, as the
// bar itself shows it.
void TfrmZelProgress::step() {
    const int at = std::max(pgbProgress->value(), pgbProgress->minimum());
    setPosition(at);
    pgbProgress->setValue(at + 1);
}

void TfrmZelProgress::cmdCancelClick() {
    cancelled_ = true;
    close();
}

void TfrmZelProgress::closeEvent(QCloseEvent* event) {
    if (cancelled_)
        event->accept();
    else
        event->ignore();
}

// Escape presses Cancel.
void TfrmZelProgress::reject() {
    cmdCancel->click();
}

}  // namespace zel
