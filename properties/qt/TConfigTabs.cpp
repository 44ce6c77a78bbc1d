// The one list of built tabs: the frame walks the sheets of the product tab table and asks here
// for each one's widget, so adding a tab is one line here and nothing in the frame.
#include "properties/qt/TConfigTabs.h"

#include "properties/qt/TTabBroadcast.h"
#include "properties/qt/TTabDefaultSubvolume.h"
#include "properties/qt/TTabEmail.h"
#include "properties/qt/TTabGeneral.h"
#include "properties/qt/TTabMemoryPool.h"
#include "properties/qt/TTabOptions.h"
#include "properties/qt/TTabSoundScheme.h"
#include "properties/qt/TTabSpooler.h"
#include "properties/qt/TTabTcpIp.h"

namespace zel {

namespace {
template <class T>
TConfigTab* make(TfrmConfigure& frame, QWidget* parent) {
    return new T(frame, parent);
}
}  // namespace

TConfigTabFactory ConfigTabFactory(TSessionTab tab) {
    switch (tab) {
        case TSessionTab::General: return &make<TTabGeneral>;
        case TSessionTab::TcpIp: return &make<TTabTcpIp>;
        case TSessionTab::Email: return &make<TTabEmail>;
        case TSessionTab::MemoryPool: return &make<TTabMemoryPool>;
        case TSessionTab::Spooler: return &make<TTabSpooler>;
        case TSessionTab::SoundScheme: return &make<TTabSoundScheme>;
        case TSessionTab::Options: return &make<TTabOptions>;
        case TSessionTab::Broadcast: return &make<TTabBroadcast>;
        case TSessionTab::DefaultSubvolume: return &make<TTabDefaultSubvolume>;
        default: return {};
    }
}

}  // namespace zel
