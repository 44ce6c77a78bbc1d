#pragma once
// The help viewer of the Linux desktop: opens the help file with the program the desktop has for
// its type (QDesktopServices, which asks xdg-open). The help context cannot be handed on, so the
// file opens at its start. Installed by the entry point for the program's lifetime.
#include "platform/help/Help.h"

namespace zel {

class DesktopHelpViewer final : public help::IHelpViewer {
  public:
    bool show(const std::string& file, int context) override;
};

}  // namespace zel
