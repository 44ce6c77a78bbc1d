#pragma once
// The desktop's font configuration read on a worker while the program starts.
//
// Contract: a FontConfigurationWarmUp starts reading fontconfig's configuration (its files and
// font caches) on a thread of its own. finish() waits for it (call it before the first widget
// measures text: Qt's font database then finds the configuration read, instead of reading one of
// its own beside the worker); the destructor finishes too. Nothing is shown and nothing raises.
#include <thread>

namespace zel {

class FontConfigurationWarmUp {
  public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();
    void finish();
    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

  private:
    std::thread worker_;
};

}  // namespace zel
