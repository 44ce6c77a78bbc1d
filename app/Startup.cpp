// Kept apart from the entry point so that every command-line case can be tested against a real
// hive and real program files without opening a window.
#include "app/Startup.h"

#include "app/ClientDiscovery.h"

namespace zel {

TSessionLocator ResolveStartLocator(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        TSessionLocator fromArgs = TSessionLocator::fromArguments(arguments);
        CheckLocators(std::span(&fromArgs, 1));
        // Arguments whose key is missing are dropped without a message, and start-up goes on as if
        // none had been given.
        if (fromArgs.Found == 1) return fromArgs;
    }
    std::vector<TSessionLocator> clients = DiscoverClients();
    if (clients.empty()) return TSessionLocator{};
    EnsureLocators(clients);
    // Asks the registry again for the first client, the only one that can be opened, because
    // EnsureLocators leaves Found unchanged when a key cannot be created.
    CheckLocators(std::span(clients.data(), 1));
    TSessionLocator current = clients[0];
    if (current.Found == 0) current.clear();
    return current;
}

// The fields count only from the left, as in LocatorKeyPath: a locator with a product and a
// session but no version gives TZelNodeApp, and one that was not found gives TZelNodeProduct
// whatever it names.
RootNodeClass ChooseRootNodeClass(const TSessionLocator& loc) {
    RootNodeClass level = RootNodeClass::TZelNodeProduct;
    if (loc.Found == 1) {
        if (loc.InternalName[0]) {
            level = RootNodeClass::TZelNodeApp;
            if (loc.ProductVersion[0]) {
                level = RootNodeClass::TZelNodeVer;
                if (loc.SessionName[0]) level = RootNodeClass::None;
            }
        }
    }
    return level;
}

const char* RootNodeClassName(RootNodeClass level) {
    switch (level) {
        case RootNodeClass::TZelNodeProduct:
            return "products";
        case RootNodeClass::TZelNodeApp:
            return "application";
        case RootNodeClass::TZelNodeVer:
            return "version";
        case RootNodeClass::None:
            return "session";
    }
    return "";
}

}  // namespace zel
