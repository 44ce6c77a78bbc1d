// zel_hold_write FILE MILLISECONDS KEY NAME TEXT [KEY NAME TEXT]...: another program writing the
// registry. Opens the hive, starts a write transaction, sets each text value NAME of KEY (creating
// the key), prints "locked" and holds the write lock for the given time, then commits and prints
// "committed".
// Exit status 0 after the commit, 1 on a registry error, 2 on a wrong command line.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "platform/registry/Registry.h"

int main(int argc, char** argv) {
    if (argc < 6 || (argc - 3) % 3 != 0) {
        std::cerr << "usage: zel_hold_write FILE MILLISECONDS KEY NAME TEXT [KEY NAME TEXT]...\n";
        return 2;
    }
    try {
        auto hive = zel::reg::Hive::open(argv[1]);
        zel::reg::Hive::Transaction transaction(*hive);
        for (int i = 3; i + 2 < argc; i += 3)
            zel::reg::RegKey::create(hive, argv[i]).setString(argv[i + 1], argv[i + 2]);
        std::cout << "locked" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
        transaction.commit();
        std::cout << "committed" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
