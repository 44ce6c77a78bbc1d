// The frame knows the tabs only through TConfigTab: it builds the ones that exist, shows those
// the product table names, and runs their OK checks in the fixed order below. Everything a tab
// shows is read and written in one go through the session record, so the frame never touches a
// registry value itself.
#include "properties/qt/TfrmConfigure.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "app/AppPaths.h"
#include "app/UpgradeSessions.h"
#include "store/MakerRootKey.h"
#include "forms/FocusFrames.h"
#include "forms/StandardErrorReport.h"
#include "forms/WindowHelp.h"
#include "properties/ProductTabs.h"
#include "properties/qt/ModalRunner.h"
#include "properties/qt/TConfigTab.h"
#include "properties/qt/TConfigTabs.h"
#include "properties/qt/TTabGeneral.h"
#include "properties/qt/TTabTcpIp.h"
#include "properties/qt/TZelSpinEdit.h"
#include "app/ProgramSettings.h"
#include "store/RegistryRoutines.h"
#include "store/StringUtils.h"
#include "store/TIni.h"
#include "store/history/RecordedChange.h"
#include "transfer/Mail.h"
#include "transfer/qt/TMailClientCheck.h"

namespace zel {

namespace {

constexpr int kClientWidth = 540;
constexpr int kClientHeight = 354;

// The order of the OK checks: server, address and family; the owner id; the MAPI recipient; the
// collector. It is not the order of the pages.
constexpr TSessionTab kCheckOrder[] = {TSessionTab::TcpIp, TSessionTab::DefaultSubvolume,
                                       TSessionTab::Email, TSessionTab::Spooler};

constexpr TProductTabs kNoProduct{};

void errorBox(const std::string& text) {
    uiServices().messageBox("Error", text, MsgIcon::error, MsgButtons::ok);
}

}  // namespace

TfrmConfigure::TfrmConfigure(QWidget* owner) : TZelCtxForm(owner) {
    setObjectName(QStringLiteral("frmConfigure"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    FormCreate();
    setOnFormPrint([this](TZelCtxForm&) { ZelCtxFormFormPrint(); });
    setOnFormCopy([this](TZelCtxForm&) { ZelCtxFormFormCopy(); });
}

TfrmConfigure::~TfrmConfigure() {
    // The dialog's own settings object closes its key before the form goes; the hint handler
    // needs no restoring: status tips of this window never left it.
    if (ini_) ini_->CloseKey();
    ini_.reset();
}

void TfrmConfigure::FormCreate() {
    pgcConfig = new QTabWidget(this);
    pgcConfig->setObjectName(QStringLiteral("pgcConfig"));
    pgcConfig->tabBar()->setMouseTracking(true);  // hot-tracking
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setToolTip(QStringLiteral("Save & Exit"));
    cmdOk->setStatusTip(QStringLiteral("Save the current session settings and exit"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setToolTip(QStringLiteral("Close & Exit"));
    cmdCancel->setStatusTip(QStringLiteral("Exit without saving changes to the current session"));
    cmdReload = new QPushButton(QStringLiteral("&Reload"), this);
    cmdReload->setObjectName(QStringLiteral("cmdReload"));
    cmdReload->setAutoDefault(false);
    cmdReload->setToolTip(QStringLiteral("Read Again"));
    cmdReload->setStatusTip(QStringLiteral(
        "Read the stored settings of the session again, dropping the changes made here"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdReload);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcConfig, 1);
    layout->addLayout(buttons);

    for (const TTabSheetInfo& sheet : TabSheets()) {
        const auto i = static_cast<size_t>(sheet.tab);
        helpContexts_[i] = sheet.helpContext;
        TConfigTabFactory create = ConfigTabFactory(sheet.tab);
        if (!create) continue;
        TConfigTab* page = create(*this, pgcConfig);
        page->setObjectName(QString::fromUtf8(sheet.name.data(), qsizetype(sheet.name.size())));
        tabs_[i] = page;
        pgcConfig->addTab(page, captionOf(sheet));
    }
    // Tab runs as the dialog reads: the tab bar, the page, then the buttons from left to right.
    setTabOrder(previousInFocusChain(), cmdReload);
    setTabOrder(cmdReload, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
    // Ctrl+PageDown and Ctrl+PageUp turn the pages as Ctrl+Tab and Ctrl+Shift+Tab do.
    for (const auto& [key, step] :
         {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
        auto* turn = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(turn, &QShortcut::activated, this, [this, step = step] {
            if (const int n = pgcConfig->count(); n > 1)
                pgcConfig->setCurrentIndex((pgcConfig->currentIndex() + step + n) % n);
        });
    }
    connect(pgcConfig, &QTabWidget::currentChanged, this, &TfrmConfigure::pgcConfigChange);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmConfigure::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmConfigure::cmdCancelClick);
    connect(cmdReload, &QPushButton::clicked, this, &TfrmConfigure::cmdReloadClick);

    ini_ = std::make_unique<TIni>(reg::Hive::current());
    productId_.clear();

    dlgOpen.filter = "Sounds (*.wav)|*.wav";
    dlgOpen.hideReadOnly = true;
    dlgOpen.pathMustExist = true;
    dlgOpen.fileMustExist = true;

    // Fixed size: 540 x 354, or the laid-out size where the platform's fonts need more, so that no
    // caption is cut. It is taken while every page still counts.
    const QSize hint = sizeHint();
    setFixedSize(std::max(kClientWidth, hint.width()), std::max(kClientHeight, hint.height()));
    // Hidden sheets leave the page control (their widgets stay, hidden, and keep loading and
    // storing): a page control only skips a hidden tab for the mouse, while Ctrl+Tab,
    // Ctrl+PageDown and the focus chain would still reach its page.
    while (pgcConfig->count() > 0) pgcConfig->removeTab(0);

    // Focus frames show from the start, not only after the first Tab: the dialog opens with the
    // focus in a field, and a keyboard user must see which one.
    ShowFocusFrames(this);
    InstallHelpKey(this, [this] {
        return std::pair{helpFile_, pgcHelpContext_ != 0 ? pgcHelpContext_ : helpContext_};
    });
}

QString TfrmConfigure::captionOf(const TTabSheetInfo& sheet) {
    return QString::fromUtf8(sheet.caption.data(), qsizetype(sheet.caption.size()));
}

TConfigTab* TfrmConfigure::tab(TSessionTab which) const {
    return tabs_[static_cast<size_t>(which)];
}

bool TfrmConfigure::isTabVisible(TSessionTab which) const {
    return pageIndexOf(which) >= 0;
}

int TfrmConfigure::pageIndexOf(TSessionTab which) const {
    const TConfigTab* page = tab(which);
    return page ? pgcConfig->indexOf(page) : -1;
}

TSessionTabs TfrmConfigure::visibleTabs() const {
    TSessionTabs shown;
    for (const TTabSheetInfo& sheet : TabSheets())
        if (isTabVisible(sheet.tab)) shown.add(sheet.tab);
    return shown;
}

void TfrmConfigure::showTab(TSessionTab which) {
    if (const int index = pageIndexOf(which); index >= 0) pgcConfig->setCurrentIndex(index);
}

int TfrmConfigure::sheetHelpContext(TSessionTab which) const {
    return helpContexts_[static_cast<size_t>(which)];
}

bool TfrmConfigure::openSession(const TSessionLocator& locator) {
    locator_ = locator;
    if (locator_.internalName().empty() || locator_.productVersion().empty() ||
        locator_.sessionName().empty())
        return false;
    const std::shared_ptr<reg::Hive> hive = reg::Hive::current();
    UpgradeSessions(locator_, hive);

    const std::string product = locator_.productKey();
    const std::string version = locator_.versionKey();
    if (auto* general = static_cast<TTabGeneral*>(tab(TSessionTab::General)))
        general->setApplication(QString::fromStdString(product), QString::fromStdString(version));
    sessionsPath_ = std::string(kMakerRootKey) + "\\" + product + "\\" + version + "\\Sessions";
    setWindowTitle(QString::fromStdString(locator_.sessionName()) + QStringLiteral(" Properties"));
    productId_ = UpperAscii(Trim(product));
    openSessionKeys();

    const std::string session = locator_.sessionName();
    customizeForProduct(productId_);
    readSession(session);
    return true;
}

void TfrmConfigure::openSessionKeys() {
    // Also run again before a session that another program deleted is written anew: the keys
    // the settings objects held went with it.
    const std::string session = locator_.sessionName();
    ini_->CloseKey();
    ini_->SetSection(session);
    ini_->OpenKey(sessionsPath_, true);
    InitSessionDefaults(*ini_, session);

    TIni* settings = ProgramSettings();
    if (!settings) throw std::logic_error("The program settings are not open");
    settings->CloseKey();
    settings->SetSection(session);
    settings->OpenKey(sessionsPath_, true);
}

void TfrmConfigure::customizeForProduct(const std::string& productId) {
    // The "Internet Email" group: the machine's mail clients and its default one, as the
    // program's check keeps them (asking the machine starts processes). Opening before its first
    // answer waits for it: without knowing whether MAPI is installed, a session's "MAPI"
    // transport would be read as SMTP and written back so by OK.
    const TMailClients mail = TMailClientCheck::program().clientsNow();
    mapiInstalled_ = mail.installed;
    defaultMailClient_ = mail.defaultClient;  // empty without MAPI
    if (auto* tcp = static_cast<TTabTcpIp*>(tab(TSessionTab::TcpIp)))
        tcp->fillProviders(mail.installed, mail.clients, defaultMailClient_);

    const TProductTabs* row = FindProductTabs(productId);
    const TProductTabs& r = row ? *row : kNoProduct;
    {
        // The page control holds exactly the product's sheets, in the table's order.
        const QSignalBlocker quiet(pgcConfig);
        while (pgcConfig->count() > 0) pgcConfig->removeTab(0);
        for (const TTabSheetInfo& sheet : TabSheets())
            if (TConfigTab* page = tab(sheet.tab); page && r.tabs.has(sheet.tab))
                pgcConfig->addTab(page, captionOf(sheet));
    }
    for (TConfigTab* t : tabs_)
        if (t) t->customizeForProduct(r);
    showTab(TSessionTab::General);
    pgcConfigChange(pgcConfig->currentIndex());
    focusFirstField();
}

void TfrmConfigure::focusFirstField() {
    // The first control of the first page, in its focus chain, that takes typed input; the page's
    // first control of any kind when none does (a check box is not the place to start typing).
    QWidget* page = pgcConfig->widget(0);
    if (!page) return;
    QWidget* first = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w != page && page->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(this))
            continue;
        if (!first) first = w;
        auto* combo = qobject_cast<QComboBox*>(w);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            (combo && combo->isEditable())) {
            first = w;
            break;
        }
    }
    // The dialog is not shown yet: showing it gives this field a Tab's focus, whose selection
    // setVisible turns so that the text shows from its start.
    if (first) first->setFocus(Qt::OtherFocusReason);
}

void TfrmConfigure::readSession(const std::string& sessionName) {
    TReadOptions options;
    options.mapiInstalled = mapiInstalled_;
    options.programFolder = ProgramDirectory();
    {
        // The values and the stamp of the stored session come from one committed state.
        const std::shared_ptr<reg::Hive> hive = reg::Hive::current();
        reg::Hive::ReadTransaction snapshot(*hive);
        record_ = zel::readSession(*ini_, *ProgramSettings(), sessionName, options);
        stampAtRead_ = takeSessionStamp(hive, reg::joinPath(sessionsPath_, sessionName));
    }
    for (TConfigTab* t : tabs_)
        if (t) t->loadFrom(record_);
    shownAtRead_ = recordFromControls();
}

TSessionRecord TfrmConfigure::recordFromControls() const {
    // Values of tabs that are not built pass through as they were read.
    TSessionRecord r = record_;
    for (TConfigTab* t : tabs_)
        if (t) t->storeTo(r);
    r.MailProviderAtOpen = defaultMailClient_;
    // The provider box is on the TCP / IP page: a box the user cannot see changes nothing.
    if (!isTabVisible(TSessionTab::TcpIp)) r.MailProvider = defaultMailClient_;
    return r;
}

TWriteResult TfrmConfigure::writeSession(const std::string& sessionName) {
    const TSessionRecord r = recordFromControls();
    // The writer skips the values of the tabs the product does not show; tabs of the product
    // that are not built yet write back what was read.
    const TWriteResult result =
        zel::writeSession(*ini_, *ProgramSettings(), sessionName, r,
                          ProductSessionTabs(productId_), [](const std::string& name) {
                              std::string client = name;
                              // A refused change raises; a mail system that has no place for
                              // the default wrote nothing and is refused too. Either way the
                              // kept default stays the old one.
                              if (!defaultMailClient(client, true))
                                  throw std::runtime_error("Cannot make " + name +
                                                           " the default mail client");
                              TMailClientCheck::program().keepDefaultClient(name);
                          });
    if (result.status != TWriteResult::Status::passwordRefused) record_ = r;
    return result;
}

void TfrmConfigure::trimEdits() {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->metaObject() != &QLineEdit::staticMetaObject) continue;
        if (edit->property("zelComboEdit").toBool()) continue;
        QWidget* owner = edit->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner)) continue;
        const QString trimmed = edit->text().trimmed();
        if (trimmed != edit->text()) edit->setText(trimmed);
    }
}

void TfrmConfigure::showFailure(TConfigTab& page, QWidget* focus) {
    showTab(page.tab());
    if (focus && focus->isVisible()) focus->setFocus();
}

void TfrmConfigure::cmdOkClick() {
    // OK pressed by a key leaves a number typed out of range in its field: it is brought into
    // the range here, as leaving the field would, before anything reads it.
    InterpretTypedNumbers(this);
    trimEdits();
    bool failed = false;
    for (TSessionTab which : kCheckOrder) {
        TConfigTab* page = tab(which);
        if (!page || !isTabVisible(which)) continue;
        std::optional<TOkFailure> failure = page->okCheck();
        if (!failure) continue;
        failed = true;
        showFailure(*page, failure->focus);
        if (failure->kind == TOkFailure::Kind::standardReport) {
            ShowStandardErrorReport(failure->message);
            return;
        }
        errorBox(failure->message);
        if (failure->kind == TOkFailure::Kind::stop) return;
    }
    if (failed) return;

    try {
        const std::optional<TWriteResult> written = writeConfirmed();
        if (!written) return;
        const TWriteResult& result = *written;
        switch (result.status) {
            case TWriteResult::Status::written:
                break;
            case TWriteResult::Status::passwordRefused:
                if (auto* general = static_cast<TTabGeneral*>(tab(TSessionTab::General));
                    general && isTabVisible(TSessionTab::General))
                    showFailure(*general, general->passwordField());
                errorBox(result.message);
                return;
            case TWriteResult::Status::mailClientRefused:
                errorBox(
                    "E-Mail Provider Error:\r\nUnable to set E-Mail Provider registry key. Make "
                    "sure you have Administrator rights.");
                break;
        }
    } catch (const std::exception& error) {
        // The write was rolled back: the session is as it was, and the dialog stays open.
        ShowStandardErrorReport(error);
        return;
    }
    accept();
}

std::optional<TWriteResult> TfrmConfigure::writeConfirmed() {
    // The question is asked with no lock held (another program may write meanwhile); the write
    // transaction then compares the stored session with the state the user agreed to replace,
    // under the write lock, so that nothing committed after the comparison can be overwritten
    // unasked. A change that landed after the question asks again.
    const std::shared_ptr<reg::Hive> hive = reg::Hive::current();
    const std::string keyPath = reg::joinPath(sessionsPath_, locator_.sessionName());
    SessionStamp agreed = stampAtRead_;
    for (;;) {
        if (!confirmOutsideChanges(agreed)) return std::nullopt;
        history::RecordedChange transaction(hive, "Properties of " + locator_.sessionName(),
                                            "properties");
        if (takeSessionStamp(hive, keyPath) != agreed) continue;
        if (!agreed) openSessionKeys();  // deleted meanwhile: created again with its defaults
        const TWriteResult result = writeSession(locator_.sessionName());
        if (result.status == TWriteResult::Status::passwordRefused) return result;
        transaction.commit();
        hive->flush();
        stampAtRead_ = takeSessionStamp(hive, keyPath);
        return result;
    }
}

bool TfrmConfigure::confirmOutsideChanges(SessionStamp& agreed) {
    const std::shared_ptr<reg::Hive> hive = reg::Hive::current();
    const std::string keyPath = reg::joinPath(sessionsPath_, locator_.sessionName());
    const SessionStamp stored = takeSessionStamp(hive, keyPath);
    if (stored == agreed) return true;
    // No is the default: Enter must not replace another program's settings.
    const std::string question =
        stored ? "This session was changed by another program since you opened it. Overwrite "
                 "those changes?"
               : "This session was deleted by another program since you opened it. Create it "
                 "again with these settings?";
    if (uiServices().messageBox("Confirm", question, MsgIcon::question, MsgButtons::yesNo,
                                MsgResult::no) != MsgResult::yes)
        return false;
    // Agreed: what is stored now is what this dialog replaces, so a refused password and a
    // second OK do not ask again.
    agreed = stored;
    stampAtRead_ = stored;
    return true;
}

bool TfrmConfigure::editedSinceRead() const {
    return recordFromControls() != shownAtRead_;
}

void TfrmConfigure::cmdReloadClick() {
    try {
        const std::string session = locator_.sessionName();
        if (!reg::Hive::current()->keyExists(reg::joinPath(sessionsPath_, session))) {
            uiServices().messageBox("Reload",
                                    "This session was deleted by another program. OK creates "
                                    "it again with the settings shown.",
                                    MsgIcon::information, MsgButtons::ok);
            return;
        }
        if (editedSinceRead() &&
            uiServices().messageBox("Reload",
                                    "Read the stored settings of this session again? The "
                                    "changes made here will be lost.",
                                    MsgIcon::question, MsgButtons::yesNo,
                                    MsgResult::no) != MsgResult::yes)
            return;
        readSession(session);
    } catch (const std::exception& error) {
        ShowStandardErrorReport(error);
    }
}

void TfrmConfigure::cmdCancelClick() {
    reject();
}

void TfrmConfigure::pgcConfigChange(int index) {
    pgcHelpContext_ = 0;
    if (auto* page = qobject_cast<TConfigTab*>(pgcConfig->widget(index)))
        pgcHelpContext_ = helpContexts_[static_cast<size_t>(page->tab())];
}

void TfrmConfigure::ZelCtxFormShow() {
    // F1 opens the program's help file; only Bastione's file has a topic of its own for the
    // dialog.
    helpFile_ = ProgramHelpFile();
    if (helpFile_ != QStringLiteral("Bastione.hlp")) return;
    helpContext_ = 118;
    helpContexts_.fill(118);
    pgcConfigChange(pgcConfig->currentIndex());
}

void TfrmConfigure::setVisible(bool visible) {
    TZelCtxForm::setVisible(visible);
    // A dialog that shows gives its focus widget a Tab's focus, which selects a line edit's text
    // with the cursor at its end: a text wider than the field would show its end. The selection
    // stays (typing replaces it, as after a Tab), with the cursor at the start.
    if (!visible) return;
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && edit->hasSelectedText())
        edit->setSelection(int(edit->text().size()), -int(edit->text().size()));
}

void TfrmConfigure::showEvent(QShowEvent* e) {
    TZelCtxForm::showEvent(e);
    ZelCtxFormShow();
}

bool TfrmConfigure::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) return myOnHint(e);
    return TZelCtxForm::event(e);
}

bool TfrmConfigure::myOnHint(QEvent* e) {
    // Hints of the dialog's controls are shown as tool tips only; nothing else shows them.
    e->accept();
    return true;
}

bool TfrmConfigure::isValidOwnerId(const QString& text) {
    if (text.trimmed().isEmpty()) return true;
    if (text.compare(QStringLiteral("newgroup,newmember"), Qt::CaseInsensitive) == 0) return true;
    QString id = text;
    if (id.toLower().startsWith(QStringLiteral("newgroup"))) {
        const qsizetype at = id.indexOf(QStringLiteral("newgroup"), 0, Qt::CaseInsensitive);
        id.replace(at, 8, QStringLiteral("0"));
    }
    return IsValidUserId(id.toStdString());
}

TSessionPropertiesResult TfrmConfigure::listRow() const {
    TSessionPropertiesResult row;
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("txtGateAddress")))
        row.address = e->text().trimmed();
    if (auto* s = findChild<QSpinBox*>(QStringLiteral("spnGatePort")))
        row.port = QString::number(s->value());
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("txtServerProc")))
        row.server = e->text().trimmed();
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("txtComments")))
        row.comment = e->text().trimmed();
    return row;
}

std::optional<TSessionPropertiesResult> OpenPropertiesDialog(const TSessionLocator& locator,
                                                             QWidget* owner) {
    TfrmConfigure dialog(owner);
    if (!dialog.openSession(locator)) return std::nullopt;
    if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.listRow();
}

}  // namespace zel
