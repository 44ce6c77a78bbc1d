// Entry point of zelConfig: everything happens in RunZelConfig (main/AppStartup.h).
#include "main/AppStartup.h"

int main(int argc, char** argv) {
    return zel::RunZelConfig(argc, argv);
}
