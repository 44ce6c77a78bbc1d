#pragma once
// The desktop's font configuration read on a worker while the program starts.
//
// Contract: a FontConfigurationWarmUp starts reading fontconfig's configuration (its files and
// font caches) on a thread of its own, and joins that thread when it dies. Qt's font database
// then finds the configuration read; when it asks before the worker is done, it reads one of its
// own, as it would have without the worker. Nothing is shown and nothing raises.
#include <thread>

namespace zel {

class FontConfigurationWarmUp {
  public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();
    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

  private:
    std::thread worker_;
};

}  // namespace zel
