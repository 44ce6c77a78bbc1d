// Entry point of zelConfig: everything happens in RunZelConfig (app/qt/AppStartup.h).
#include "app/qt/AppStartup.h"

int main(int argc, char** argv) {
    return zel::RunZelConfig(argc, argv);
}
