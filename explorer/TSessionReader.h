#pragma once
// Reads a version's sessions (the catalog's listSessions) on a worker thread, through a
// connection of its own to the registry file, so that taking another program's change costs the
// window only the update of its list: after another connection's commit SQLite reads the pages
// again, and a version may hold a hundred thousand sessions.
//
// Contract
// - read(file, product, version, done): starts a read; done(rows) is called on this object's
//   thread with the rows, or with nothing when the read failed. A read asked for while one runs
//   replaces any waiting one and starts when the running one ends; the running one's rows are
//   then dropped (done is not called for it).
// - running(): a read is running or waiting.
// - The worker never touches widgets and never outlives the object: the destructor waits for it.
//   The worker's connection is opened on first use (and again for another file).
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "explorer/TZelListModel.h"

namespace zel::reg {
class Hive;
}

namespace zel {

class TSessionReader : public QObject {
  public:
    using Done = std::function<void(std::optional<TSessionRows> rows)>;

    explicit TSessionReader(QObject* parent = nullptr);
    ~TSessionReader() override;

    void read(std::string file, std::string product, std::string version, Done done);
    bool running() const { return running_; }
    // How many reads have been started.
    int started() const { return started_; }

  private:
    struct Request {
        std::string file, product, version;
        Done done;
    };
    void start(Request request);
    void arrive(std::optional<TSessionRows> rows);

    std::thread worker_;
    std::shared_ptr<reg::Hive> hive_;  // used by the worker only
    std::optional<Request> current_;
    std::optional<Request> waiting_;
    bool running_ = false;
    int started_ = 0;
};

}  // namespace zel
