// Closing the explorer writes its context file once: the window's place and layout and the
// column widths of the version being left go into one write, whatever level the window shows.
#include <sys/inotify.h>
#include <unistd.h>

#include <QHeaderView>
#include <QTreeView>
#include <cstring>

#include "explorer/ExplorerFixture.h"
#include "platform/ini/IniFile.h"

namespace {

using zeltest::ExplorerTest;

// Counts the times a file of the folder is written whole: closed after writing, or renamed into
// place (a replacement), by its name.
class FileWrites {
  public:
    explicit FileWrites(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FileWrites() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    int of(const std::string& name) {
        int n = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + got;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && name == e->name) ++n;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    }

  private:
    int fd_;
};

TEST_F(ExplorerTest, CloseWritesTheContextFileOnce) {
    sampleData();
    struct Case {
        const char* name;
        const zel::TZelNodeClass* root;
        bool selectVersion;  // below the root: QMV, "Version 3.1.0"
    } const cases[] = {
        {"version at the root", &zel::TZelNodeVer::Class(), false},
        {"version below the products", &zel::TZelNodeProduct::Class(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(*c.root);
        if (c.selectVersion) {
            QTreeWidgetItem* qmv = child(root(), "QMV");
            select(qmv);
            select(child(qmv, "Version 3.1.0"));
        }
        list()->setColumnWidth(3, 123);
        const std::string file = explorer->ctxFile();
        const std::string section = explorer->ctxSection();
        FileWrites writes(explorer->ctxFolder());
        ASSERT_TRUE(writes.watching());
        closeExplorer();
        EXPECT_EQ(writes.of("FORM.ctx"), 1);
        // Nothing of what the separate writes stored is lost.
        zel::IniFile ini(file);
        EXPECT_EQ(ini.readInteger(section, "colNskServer", 0), 123);
        const std::string location = ini.readString(section, "Location", "");
        ASSERT_GE(location.size(), 14u);
        EXPECT_EQ(location.substr(location.size() - 14), "Version 3.1.0;") << location;
        EXPECT_EQ(ini.readInteger(section, "ViewStyle", -1), 3);
    }
}

}  // namespace
