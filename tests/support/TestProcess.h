#pragma once
// What both test programs set up before the first test and undo after the last:
// - ZEL_REGISTRY names a file in a private temporary folder (removed at the end), so no test can
//   open the registry of the developer who runs it, whatever it forgets to set; LOCALAPPDATA
//   names that folder too, where the Windows registry's history files go;
// - a scripted UI-services object without answers is installed, so that a question asked by a
//   test that installed none fails that test instead of being answered unseen.
// Tests that point ZEL_REGISTRY elsewhere put this value back when they end.
#include <memory>

#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"

namespace zeltest {

class TestProcess {
  public:
    TestProcess();
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // The registry file ZEL_REGISTRY names for the run.
    static std::string registryFile();

  private:
    TempDir dir_;
    std::unique_ptr<ScriptedUiServices> ui_;
};

}  // namespace zeltest
